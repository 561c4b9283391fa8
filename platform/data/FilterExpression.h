#pragma once
// Filter expressions of data sets: comparisons of columns with numbers, quoted texts, dates, TRUE/FALSE and NULL
// (= <> < > <= >=, IS [NOT] NULL), joined by AND, OR and NOT with parentheses. Compiled once against the columns,
// then evaluated per row on the store's typed arrays.
#include "platform/data/DBTypes.h"
#include "platform/data/FieldDefs.h"

#include <QString>

#include <functional>
#include <memory>

class TRecordStore;

class TFilterExpression {
public:
    struct Column {
        int index = -1;
        TFieldType type = ftUnknown;
    };
    // Finds a column by name; false when there is none.
    using Resolver = std::function<bool(const QString& name, Column& column)>;

    // EDatabaseError with the reason when the text is not a valid expression or names an unknown column.
    static std::unique_ptr<TFilterExpression> Compile(const QString& text, const Resolver& resolver,
                                                      TFilterOptions options);
    ~TFilterExpression();

    bool Matches(const TRecordStore& store, int row) const;

    struct Node;

private:
    TFilterExpression();
    std::unique_ptr<Node> m_root;
};

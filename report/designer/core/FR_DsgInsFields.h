#pragma once
// The designer's insert-DB-fields tool without its dialog: text objects for chosen fields of one data set (with
// bold header texts and bands when asked), laid out from the page's top-left margin in a row or a column, a row
// too wide squeezed between the margins.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class TDataSet;
class TFont;
class TfrDataDictionary;
class TfrDesignDocument;
class TfrView;

// What the insert-fields dialog answered.
struct TfrInsertFieldsChoice {
    QString Dataset;              // the data set's name as the dialog lists it (an alias, maybe)
    TDataSet* DataSet = nullptr;  // the data set component
    QStringList Fields;           // the chosen fields as listed, in list order
    bool Horizontal = true;
    bool Headers = true;
    bool Bands = true;
};

// Width of a text in a font; without one the engine's measuring canvas is used.
using TfrTextMeasure = std::function<int(const TFont& font, const QString& text)>;

// Places the objects on the document's page (grid step and new-object attributes of the designer) and leaves
// exactly them selected, bands in their order. Nothing without a page, a data set or a field. The objects created,
// headers and texts in field order, then the bands.
QList<TfrView*> frInsertFields(TfrDesignDocument& doc, const TfrDataDictionary* dictionary,
                               const TfrInsertFieldsChoice& choice, const TfrTextMeasure& measure = {});

// The field a listed name stands for in the data set: the alias entry "data set.field" of the dictionary whose
// alias is the listed name (the field name may hold full stops), else the listed name.
QString frInsertFieldsRealName(const TfrDataDictionary* dictionary, const QString& dataset, const QString& field);

// The data source a data band gets for the data set: the first record source over it among the forms, then the
// data modules, by its name, prefixed with its owner's name and "." when that owner is not `reportOwner`; empty
// when there is none.
QString frFindDatasetNameInApp(const TDataSet* dataSet, const QObject* reportOwner);

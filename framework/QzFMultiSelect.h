#pragma once
// The multi-selection window: the rows of a query in the multi-selection frame; on OK the keys (first field) of
// the selected rows go onto the caller's key stack and the query text, with the filter applied when one is, is
// kept for the caller. Registered by class name, so that report data sets create it from a configured name.
#include "framework/QzFOkCancDlg.h"

class TQzBookmark;
class TQzQueryCollection;
class TfrQzMultiSelect;

class TfmQzMultiSelect : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmQzMultiSelect(QObject* owner = nullptr);
    ~TfmQzMultiSelect() override;

    static constexpr const char* ClassName = "TfmQzMultiSelect";
    // Enters the window in the framework's class registry, and leaves it.
    static void Register();
    static void Unregister();

    TfrQzMultiSelect* frQzMultiSel;
    TQzQueryCollection* xqcMultiSelect;

    QString CommandText;
    // Not owned.
    TQzBookmark* Bookmarks = nullptr;
    void SetCommandText(const QString& text);
    void SetBookmarks(TQzBookmark* stack) { Bookmarks = stack; }

    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void buOkClick();
    void buCancelClick();
};

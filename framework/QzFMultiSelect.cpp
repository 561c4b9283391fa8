/*
 * Shows the rows of a query in a grid and returns the chosen ones as keys on the caller's stack.
 * The caller sets the text and the stack before the window is shown, since FormShow opens the
 * query and FormClose closes it. The frame's data source is tied to the query in FormCreate and
 * parted from it in the destructor. Both buttons look first at whether the grid is searching, and
 * only then end the run.
 */
#include "framework/QzFMultiSelect.h"

#include "controls/DBGrids.h"
#include "framework/QzCDB.h"
#include "framework/QzCDBGrid.h"
#include "framework/QzCPageControl.h"
#include "framework/QzRMultiSelect.h"
#include "framework/QzUConfig.h"
#include "framework/QzUFormClasses.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"

#include <QPushButton>

#include <algorithm>
#include <vector>
#include <QVBoxLayout>

TfmQzMultiSelect::TfmQzMultiSelect(QObject* owner) : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmQzMultiSelect"));
    setWindowTitle(QStringLiteral("Selezione"));
    BorderStyle = TFormBorderStyle::bsSizeable;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    xqcMultiSelect = new TQzQueryCollection(this);
    xqcMultiSelect->setObjectName(QStringLiteral("xqcMultiSelect"));
    xqcMultiSelect->AutoBuildSQL = true;
    xqcMultiSelect->Confirmations = {xcoTrash, xcoDisable, xcoDelete};
    xqcMultiSelect->ShowFilters = {};
    // Every row is read: the keys of rows chosen further down must be there to be pushed.
    xqcMultiSelect->SetPacketRecords(-1);

    frQzMultiSel = new TfrQzMultiSelect(ClientArea());
    frQzMultiSel->setObjectName(QStringLiteral("frQzMultiSel"));
    ClientLayout()->setContentsMargins(0, 0, 0, 0);
    ClientLayout()->addWidget(frQzMultiSel, 1);

    // OK and Annulla end the run only when the search box is closed.
    disconnect(buOk, &QPushButton::clicked, this, nullptr);
    // The base class's own click handling is removed from both buttons, as it would end the run
    // before the handlers below could look at the search box.
    disconnect(buCancel, &QPushButton::clicked, this, nullptr);
    connect(buOk, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buOkClick(); }); });
    connect(buCancel, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buCancelClick(); }); });
    SetDesignWidth(546);
    resize(546, 392);
}

TfmQzMultiSelect::~TfmQzMultiSelect()
{
    // The frame and the query are separate children of this window, so the link between them is
    // cut before the base destructor frees them one after the other.
    frQzMultiSel->xdsMain->SetDataSet(nullptr);
}

void TfmQzMultiSelect::Register()
{
    QzRegisterClass(QString::fromLatin1(ClassName),
                    [](QObject* owner) -> QWidget* { return QzCreateForm<TfmQzMultiSelect>(owner); });
}

void TfmQzMultiSelect::Unregister() { QzUnRegisterClass(QString::fromLatin1(ClassName)); }

void TfmQzMultiSelect::FormCreate()
{
    TfmQzOkCancDlg::FormCreate();
    xqcMultiSelect->SetDBConnection(QzSQLConnection());
    frQzMultiSel->xdsMain->SetDataSet(xqcMultiSelect);
    TQzPageControl* pages = frQzMultiSel->pcMain;
    // Both tabs are hidden, so the grid page has to be made the active one by code.
    pages->SetTabVisible(pages->IndexOf(frQzMultiSel->tsGrid), false);
    pages->SetTabVisible(pages->IndexOf(frQzMultiSel->tsDetail), false);
    pages->SetActivePage(frQzMultiSel->tsGrid);
}

void TfmQzMultiSelect::FormShow()
{
    TfmQzOkCancDlg::FormShow();
    xqcMultiSelect->Open();
}

void TfmQzMultiSelect::FormClose(TCloseAction& action)
{
    TfmQzOkCancDlg::FormClose(action);
    xqcMultiSelect->Close();
}

void TfmQzMultiSelect::SetCommandText(const QString& text)
{
    CommandText = text;
    frQzMultiSel->SetBaseCommandText(text);
    xqcMultiSelect->SetCommandText(text);
}

void TfmQzMultiSelect::buOkClick()
{
    TQzDBGrid* grid = frQzMultiSel->grFrame;
    // While the grid is searching, the click only carries out the search and the dialog stays
    // open.
    if (grid->Searching()) {
        grid->SearchNow();
        return;
    }
    // The stack is emptied first, even if no row is selected, so keys from an earlier run do not
    // mix with the new ones. Without a stack only the query text is returned.
    if (Bookmarks) {
        while (Bookmarks->Count() > 0)
            Bookmarks->PopBookmark();
        if (xqcMultiSelect->Active() && xqcMultiSelect->FieldCount() > 0) {
            Bookmarks->KeyFieldName = xqcMultiSelect->Field(0)->FieldName();
            // The selected rows in the order the grid shows them (the list itself keeps them by record).
            TBookmarkList& list = grid->SelectedRows();
            std::vector<TBookmark> rows;
            for (int i = 0; i < list.Count(); ++i)
                rows.push_back(list.Items(i));
            std::stable_sort(rows.begin(), rows.end(), [this](const TBookmark& a, const TBookmark& b) {
                return xqcMultiSelect->CompareBookmarks(a, b) < 0;
            });
            // Pushes from the last row to the first: for keys 4, 7, 9 in grid order the pushes are
            // 9, 7, 4, so the first row's key goes on last.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
                // The key is read from the query's current row, so the query itself has to move to
                // each bookmark; the first field must hold an integer.
                xqcMultiSelect->GotoBookmark(*it);
                Bookmarks->PushBookmark(xqcMultiSelect->Field(0)->AsInteger());
            }
        }
    }
    // Read back from the query, because its text may differ by now from the one given to
    // SetCommandText.
    CommandText = xqcMultiSelect->CommandText();
    done(mrOk);
}

void TfmQzMultiSelect::buCancelClick()
{
    TQzDBGrid* grid = frQzMultiSel->grFrame;
    if (grid->Searching()) {
        grid->SearchNow();
        return;
    }
    // The caller's stack and CommandText stay as they were.
    done(mrCancel);
}

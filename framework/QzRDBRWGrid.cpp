/*
 * Puts a read-only grid on the grid page of the read-write data frame and routes its hooks to the
 * frame. The Return key goes from the key hook to the edit command; a cell goes from the draw
 * hook, which picks the font colour, to the grid's default drawing. A sibling frame's grid is
 * enabled or greyed from this frame's edit state. The constructor needs the pages, actions and
 * data source that the base classes have already built.
 */
#include "framework/QzRDBRWGrid.h"

#include "framework/QzCActions.h"
#include "framework/QzCDB.h"
#include "framework/QzCDBGrid.h"
#include "framework/QzCTabOrderMngr.h"
#include "framework/QzUMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QVBoxLayout>

TfrQzDBRWGrid::TfrQzDBRWGrid(QWidget* parent) : TfrQzDBRW(parent)
{
    grFrame = new TQzDBGrid(tsGrid);
    grFrame->setObjectName(QStringLiteral("grFrame"));
    auto* page = new QVBoxLayout(tsGrid);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(grFrame);
    grFrame->SetDataSource(xdsMain);
    grFrame->SetReadOnly(true);
    grFrame->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgCancelOnExit);
    grFrame->OnDrawColumnCell = [this](TCustomDBGrid* sender, const QRect& rect, int dataCol, TColumn* column,
                                       TGridDrawState state) {
        grFrameDrawColumnCell(sender, rect, dataCol, column, state);
    };
    grFrame->OnKeyPress = [this](QObject* sender, QChar& key) { grFrameKeyPress(sender, key); };
    // A grid frame starts with its grid, and Tab cycles on the grid page with the grid in it.
    RememberFocus(GetMainControl());
    TabOrderMngr()->RefreshList();
    TabOrderMngr()->PlacePanel();
}

TfrQzDBRWGrid::~TfrQzDBRWGrid()
{
    // The hooks capture this, while the grid belongs to the page and outlives this destructor. A
    // key or draw event during the rest of the teardown would otherwise call into a frame that is
    // partly gone.
    grFrame->OnDrawColumnCell = nullptr;
    grFrame->OnKeyPress = nullptr;
}

QWidget* TfrQzDBRWGrid::GetMainControl() const
{
    return grFrame;
}

void TfrQzDBRWGrid::SyncSiblingFrame(TFrame* other)
{
    auto* sibling = qobject_cast<TfrQzDBRWGrid*>(other);
    if (sibling && sibling != this && sibling->xdsMain->DataSet()) {
        const quint8 state = xdsMain->EditState();
        // Any state but insert and edit gives the normal look back, so the same call freezes the
        // sibling and releases it.
        const bool enabled = state != esInsert && state != esEdit;
        TQzDBGrid* grid = sibling->grFrame;
        grid->setEnabled(enabled);
        grid->SetColor(enabled ? clWindow : clBtnFace);
        grid->GridFont().Color = enabled ? clWindowText : clInactiveCaption;
        grid->viewport()->update();
    }
    TfrQzDBRW::SyncSiblingFrame(other);
}

void TfrQzDBRWGrid::grFrameKeyPress(QObject*, QChar& key)
{
    if (key != QChar(13))
        return;
    if (xacEdit->isEnabled())
        xacEdit->trigger();
    else
        QzMessageDlg(QStringLiteral("Modifica non permessa"), mtWarning, TMsgDlgButtons{mbOK}, mbOK);
}

void TfrQzDBRWGrid::grFrameDrawColumnCell(TCustomDBGrid* sender, const QRect& rect, int dataCol, TColumn* column,
                                          unsigned state)
{
    TDataSource* source = sender->DataSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (TField* locked = dataSet ? dataSet->FindField(QStringLiteral("ilocked")) : nullptr) {
        // Focus is tested first: the focused cell of a locked row takes the highlight text colour,
        // not red. Without an ilocked field the font stays as the grid set it.
        if (state & gdFocused)
            sender->Canvas().Font.Color = clHighlightText;
        else
            sender->Canvas().Font.Color = locked->AsInteger() > 0 ? clRed : clWindowText;
    }
    sender->DefaultDrawColumnCell(rect, dataCol, column, state);
}

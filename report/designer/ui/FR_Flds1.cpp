/*
 * Keeps a floating window of data sets and fields from which a field reference can be dragged as
 * mime data. The window has no system frame, so the event filter paints its caption strip and
 * handles moving, collapsing and dragging the splitter. Positions are set by hand in LayOut from
 * the window height and the wanted splitter position. Showing the window refills the lists, and
 * hiding or destroying it stores bounds and splitter position once per showing.
 */
#include "report/designer/ui/FR_Flds1.h"

#include "platform/Registry.h"
#include "report/designer/ui/FR_DsgDialog.h"
#include "report/designer/ui/FR_Flds.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_Dock.h"

#include <QDrag>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

QString InsFieldsKey()
{
    return QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\Form\\TfrInsFieldsForm");
}

// The fields list starts a drag of the current field on its own.
class InsFieldsList : public QListWidget {
public:
    // The form pointer is kept because the dragged data depends on both lists, not on this one
    // alone.
    InsFieldsList(TfrInsFieldsForm* form, QWidget* parent) : QListWidget(parent), m_form(form)
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // The items Qt passes are ignored: the form works out the reference from the current rows when
    // the drag starts.
    QMimeData* mimeData(const QList<QListWidgetItem*>&) const override { return m_form->FieldMimeData(); }
    QStringList mimeTypes() const override { return {QString::fromLatin1(frFieldMimeType)}; }

private:
    TfrInsFieldsForm* m_form;
};

}  // namespace

TfrInsFieldsForm::TfrInsFieldsForm(QWidget* designer) : QWidget(designer, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frInsFieldsForm"));
    // Closing the window also deletes it, so a pointer held elsewhere must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(frDsgText(53450));
    Caption = new QWidget(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->installEventFilter(this);
    DatasetsLB = new QListWidget(this);
    DatasetsLB->setObjectName(QStringLiteral("DatasetsLB"));
    Splitter = new QWidget(this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setCursor(Qt::SplitVCursor);
    Splitter->installEventFilter(this);
    FieldsLB = new InsFieldsList(this, this);
    FieldsLB->setObjectName(QStringLiteral("FieldsLB"));
    connect(DatasetsLB, &QListWidget::currentRowChanged, this, [this] { frFillFieldList(DatasetsLB, FieldsLB); });
    resize(160, 300);

    // The size set just before serves as the default when no stored bounds are taken.
    Placed = frRestoreFormBounds(this);
    m_splitterY = 120;
    TRegistry reg;
    if (reg.OpenKeyReadOnly(InsFieldsKey())) {
        try {
            // A value that is absent or fails to be read leaves the splitter at 120.
            if (reg.ValueExists(QStringLiteral("SplitterPos")))
                m_splitterY = reg.ReadInteger(QStringLiteral("SplitterPos"));
        } catch (const std::exception&) {
        }
    }
    // A window restored in its collapsed state, say 14 high, has no useful height to expand to and
    // gets 300.
    ExpandedHeight = height() < 30 ? 300 : height();
    // Matches the collapsed state: at a height of 14 the client height is 0 and the data sets stay
    // hidden.
    DatasetsLB->setVisible(ClientHeight() >= 20);
    // Needed here because a hidden widget gets its resize event only when it is shown.
    LayOut();
}

TfrInsFieldsForm::~TfrInsFieldsForm()
{
    // Covers a window destroyed without being hidden first; after a hide, m_stored makes this do
    // nothing.
    StoreSettings();
}

void TfrInsFieldsForm::LayOut()
{
    Caption->setGeometry(0, 0, width(), CaptionHeight);
    const int top = CaptionHeight;
    const int client = std::max(0, ClientHeight());
    // The wanted position is limited for display only and m_splitterY keeps its value, so the
    // split comes back when the window grows again. With a height of 300 and a position of 120,
    // the client height is 286: the data sets get 120, the splitter stands at 134, and the fields
    // start at 136 with a height of 164.
    const int listHeight = std::clamp(m_splitterY, 0, std::max(0, client - 2));
    DatasetsLB->setGeometry(0, top, width(), listHeight);
    Splitter->setGeometry(0, top + listHeight, width(), 2);
    FieldsLB->setGeometry(0, top + listHeight + 2, width(), std::max(0, client - listHeight - 2));
}

void TfrInsFieldsForm::RefreshLists()
{
    // Must come before the refill, which clears the list and with it the current item.
    if (DatasetsLB->currentItem())
        frLastInsFieldsDataset() = DatasetsLB->currentItem()->text();
    // The fill helper loads the fields itself, so the currentRowChanged handler would only repeat
    // the work.
    const QSignalBlocker block(DatasetsLB);
    frFillDatasetLists(DatasetsLB, FieldsLB, frLastInsFieldsDataset());
}

void TfrInsFieldsForm::ComputeSelectedField()
{
    if (DatasetsLB->currentItem())
        frLastInsFieldsDataset() = DatasetsLB->currentItem()->text();
    SelectedField = frSelectedFieldReference(DatasetsLB, FieldsLB);
}

QMimeData* TfrInsFieldsForm::FieldMimeData()
{
    // SelectedField is brought up to date first, since the selection may have changed since it was
    // last computed.
    ComputeSelectedField();
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(frFieldMimeType), SelectedField.toUtf8());
    return data;
}

void TfrInsFieldsForm::ShowExpanded()
{
    resize(width(), ExpandedHeight);
    DatasetsLB->show();
    if (OnHeightChanged)
        OnHeightChanged(this);
}

void TfrInsFieldsForm::ToggleCollapse()
{
    // Collapsing a window 300 high records 300 and shrinks it to 14; the next call finds 14, which
    // is not above 30, and goes back to 300.
    if (height() <= 30) {
        resize(width(), ExpandedHeight);
        DatasetsLB->show();
    } else {
        // Recorded before the resize, which would otherwise overwrite the height to return to.
        ExpandedHeight = height();
        resize(width(), CaptionHeight);
        DatasetsLB->hide();
    }
    if (OnHeightChanged)
        OnHeightChanged(this);
}

void TfrInsFieldsForm::StoreSettings()
{
    // Hiding and then destroying the window both end up here; showEvent clears the flag, so a new
    // showing is stored again.
    if (m_stored)
        return;
    m_stored = true;
    frSaveFormBounds(this);
    TRegistry reg;
    if (reg.OpenKey(InsFieldsKey(), true))
        reg.WriteInteger(QStringLiteral("SplitterPos"), DatasetsLB->height());
    ComputeSelectedField();
}

void TfrInsFieldsForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_stored = false;
    // The dictionary may have changed while the window was hidden.
    RefreshLists();
}

void TfrInsFieldsForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    StoreSettings();
    // A designer that is itself hidden is not brought forward.
    if (QWidget* designer = parentWidget(); designer && designer->isVisible())
        designer->activateWindow();
}

void TfrInsFieldsForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

bool TfrInsFieldsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Caption) {
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter p(Caption);
            p.fillRect(Caption->rect(), palette().color(QPalette::Highlight));
            p.setPen(palette().color(QPalette::HighlightedText));
            QFont f = font();
            f.setPixelSize(CaptionHeight - 4);
            f.setBold(true);
            p.setFont(f);
            p.drawText(Caption->rect().adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
            // True ends the event here; the caption is a plain QWidget and has nothing of its own
            // to draw.
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            m_moving = e->button() == Qt::LeftButton;
            // The pointer's offset from the window corner, held constant while moving: pressed at
            // (110, 205) with the window at (100, 200) it is (10, 5), and a pointer at (150, 215)
            // then puts the window at (140, 210).
            m_grab = e->globalPosition().toPoint() - pos();
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (m_moving && (e->buttons() & Qt::LeftButton))
                move(e->globalPosition().toPoint() - m_grab);
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_moving = false;
            return true;
        case QEvent::MouseButtonDblClick:
            // The second press of the double-click may have started a move; it ends before the
            // window changes its height.
            m_moving = false;
            ToggleCollapse();
            return true;
        default: break;
        }
    }
    if (watched == Splitter) {
        // Only the mouse cases below are mouse events: the cast waits for the type.
        const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Global coordinates, because the splitter moves under the pointer and its local ones
            // would shift with it.
            m_dragY = mouse()->globalPosition().toPoint().y();
            return true;
        case QEvent::MouseMove:
            if (m_dragY >= 0 && (mouse()->buttons() & Qt::LeftButton)) {
                const int y = mouse()->globalPosition().toPoint().y();
                // Starts from the height really shown, not from a wanted position beyond the
                // limit. With a list 120 high and the pointer going from 400 to 410, the new
                // position is 130, and 410 becomes the base for the next step.
                m_splitterY = std::max(0, DatasetsLB->height() + y - m_dragY);
                m_dragY = y;
                LayOut();
            }
            return true;
        case QEvent::MouseButtonRelease:
            // A negative value means that no drag is going on, and later moves are ignored.
            m_dragY = -1;
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

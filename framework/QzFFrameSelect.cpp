/*
 * Lets the user pick one of a window's frames from a list of their hints. The constructor records
 * the focused widget before the dialog itself can take the focus, showing the dialog fills and
 * centres it, and ShowFrameChooser turns the run's result into a frame or null. A TfmQzChildGen
 * owner supplies its frames by index, while the child tree of other widgets is searched. Owner and
 * focused widget are held in QPointer, so they read as null once destroyed.
 */
#include "framework/QzFFrameSelect.h"

#include "framework/QzFChildGen.h"
#include "framework/QzRVuoto.h"
#include "platform/ModalRun.h"
#include "platform/ui/Frame.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace {

QWidget* SelectParentWindowOf(QObject* owner)
{
    // An owner that is no widget gives a dialog without parent, and FillList then leaves the list
    // empty.
    auto* widget = qobject_cast<QWidget*>(owner);
    return widget ? widget->window() : nullptr;
}

bool Listable(TFrame* frame)
{
    // The hint is the row's text, so a frame without one has nothing to show.
    if (!frame || frame->Hint().isEmpty())
        return false;
    auto* vuoto = qobject_cast<TfrQzVuoto*>(frame);
    return !vuoto || vuoto->ChooserSwitch;
}

// The frames among the container's controls, in control order, nested ones after their container.
void ScanFrames(QWidget* container, QList<TFrame*>& frames)
{
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Windows parented to the container, such as open dialogs, are skipped with everything
        // inside them.
        if (!w || w->isWindow())
            continue;
        if (TFrame* frame = AsFrame(w))
            frames.append(frame);
        ScanFrames(w, frames);
    }
}

}  // namespace

TfmQzFrameSelect::TfmQzFrameSelect(QObject* owner)
    : QDialog(SelectParentWindowOf(owner)), m_owner(owner), m_focused(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("fmQzFrameSelect"));
    setWindowTitle(QStringLiteral("Frame"));
    // A tool window with the system menu only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The width is that of the two 97-wide buttons; the list gets the 96 left above the 21-high
    // row.
    setFixedSize(194, 117);

    lbFrameList = new QListWidget(this);
    lbFrameList->setObjectName(QStringLiteral("lbFrameList"));
    paButtons = new QWidget(this);
    paButtons->setObjectName(QStringLiteral("paButtons"));
    paButtons->setFixedHeight(21);
    buSelect = new QPushButton(QStringLiteral("Seleziona"), paButtons);
    buSelect->setObjectName(QStringLiteral("buSelect"));
    buSelect->setGeometry(0, 0, 97, 21);
    buSelect->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Annulla"), paButtons);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    buCancel->setGeometry(97, 0, 97, 21);
    buCancel->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lbFrameList, 1);
    layout->addWidget(paButtons);

    connect(buSelect, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(buCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfmQzFrameSelect::~TfmQzFrameSelect() = default;

void TfmQzFrameSelect::reject()
{
    // The inherited reject() would end the run with 0; this way Escape gives the same 2 as
    // "Annulla".
    done(mrCancel);
}

bool TfmQzFrameSelect::IsInside(const QWidget* control, const QWidget* frame)
{
    if (!frame)
        return false;
    // The walk starts at the control itself, so a focused frame counts as inside itself; a null
    // control gives false.
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (w == frame)
            return true;
    return false;
}

void TfmQzFrameSelect::AddFrame(TFrame* frame)
{
    auto* item = new QListWidgetItem(frame->Hint(), lbFrameList);
    // SelectedFrame reads the value back as QObject*, so the stored type has to stay the same.
    item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(frame));
}

void TfmQzFrameSelect::FillList()
{
    lbFrameList->clear();
    m_selectIndex = -1;
    QWidget* owner = qobject_cast<QWidget*>(m_owner.data());
    if (!owner)
        return;
    if (auto* child = qobject_cast<TfmQzChildGen*>(owner)) {
        for (int i = 0; i < child->FrameCount(); ++i) {
            TFrame* frame = child->GetFrame(i);
            if (!Listable(frame))
                continue;
            // m_selectIndex counts list rows, not frame numbers: when frame 0 is left out, frame 1
            // is row 0.
            AddFrame(frame);
            // The innermost listed frame holding the control wins.
            if (IsInside(m_focused, frame))
                m_selectIndex = lbFrameList->count() - 1;
        }
    } else {
        QList<TFrame*> frames;
        ScanFrames(owner, frames);
        for (TFrame* frame : frames) {
            if (frame->Hint().isEmpty())
                continue;
            AddFrame(frame);
            // The first match is kept, and as ScanFrames puts a container before its content, that
            // is the outermost frame with a hint.
            if (m_selectIndex < 0 && IsInside(m_focused, frame))
                m_selectIndex = lbFrameList->count() - 1;
        }
    }
    if (m_selectIndex >= 0)
        lbFrameList->setCurrentRow(m_selectIndex);
}

TFrame* TfmQzFrameSelect::SelectedFrame() const
{
    QListWidgetItem* item = lbFrameList->currentItem();
    // An item can be current without being selected, so both are tested.
    if (!item || !item->isSelected())
        return nullptr;
    return AsFrame(item->data(Qt::UserRole).value<QObject*>());
}

void TfmQzFrameSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for instance after minimising; refilling then
    // would lose the user's selection.
    if (!event->spontaneous()) {
        FillList();
        // Centred on its owner.
        if (auto* owner = qobject_cast<QWidget*>(m_owner.data())) {
            const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
            // An 800x600 owner at (100, 100) has its centre at (499, 399), so the 194x117 chooser
            // goes to (402, 341).
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
}

TFrame* ShowFrameChooser(TfmQzChildGen* window)
{
    if (!window)
        return nullptr;
    auto chooser = std::make_unique<TfmQzFrameSelect>(window);
    QPointer<TfmQzFrameSelect> guard(chooser.get());
    const int result = ModalRuns::Run(chooser.get());
    // The parent window deletes the chooser if it is destroyed during the run; release() then
    // keeps the unique_ptr from deleting it a second time.
    if (!guard) {
        chooser.release();
        return nullptr;
    }
    return result == TfmQzFrameSelect::mrOk ? chooser->SelectedFrame() : nullptr;
}

/*
 * Draws the record glyphs, binds the record actions to one data source and passes on changes of
 * its edit state. The constructor depends on its order: glyphs and data source come first, because
 * each action takes its icon and source as it is made. Later, a state change runs through
 * xdsMainAfterStateChange and SyncSiblings to SyncSiblingFrame, a hook that is empty here and gets
 * its effect from derived frames. Entering the frame fills the record menu from the tool bar and
 * refreshes the lookups.
 */
#include "framework/QzRDB.h"

#include "controls/ImgList.h"
#include "framework/QzCActions.h"
#include "framework/QzCDB.h"
#include "framework/QzCDBCtrls.h"
#include "framework/QzCToolBar.h"
#include "framework/QzFChildGen.h"
#include "framework/QzUForms.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

// The record glyphs, by image index: first, prior, next, last, (find), insert, delete, edit, post, cancel,
// refresh.
QImage RecordGlyph(int index)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0, 0, 128);
    // Fills a triangle 6 wide and 10 high around y = 8; x is its left edge whichever way it
    // points. In the first-record glyph x = 6 puts the tip at 6 and the base at 12, just right of
    // the bar covering 3 to 5.
    const auto triangle = [&](bool right, qreal x) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 3);
            path.lineTo(x + 6, 8);
            path.lineTo(x, 13);
        } else {
            path.moveTo(x + 6, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 6, 13);
        }
        path.closeSubpath();
        p.fillPath(path, navy);
    };
    switch (index) {
    case 0:
        p.fillRect(QRectF(3, 3, 2, 10), navy);
        triangle(false, 6);
        break;
    case 1:
        triangle(false, 5);
        break;
    case 2:
        triangle(true, 5);
        break;
    case 3:
        triangle(true, 4);
        p.fillRect(QRectF(11, 3, 2, 10), navy);
        break;
    case 4:
        p.setPen(QPen(navy, 1.5));
        p.drawEllipse(QRectF(3, 3, 7, 7));
        p.drawLine(QPointF(9, 9), QPointF(13, 13));
        break;
    case 5:
        p.fillRect(QRectF(7, 3, 2, 10), QColor(0, 128, 0));
        p.fillRect(QRectF(3, 7, 10, 2), QColor(0, 128, 0));
        break;
    case 6:
        p.fillRect(QRectF(3, 7, 10, 2), QColor(192, 0, 0));
        break;
    case 7: {
        p.setPen(QPen(QColor(128, 64, 0), 2.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(2.5, 13.5), QPointF(4, 12));
        break;
    }
    case 8:
        p.setPen(QPen(QColor(0, 128, 0), 2.2));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case 9:
        p.setPen(QPen(QColor(192, 0, 0), 2.2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case 10: {
        p.setPen(QPen(QColor(0, 96, 0), 1.8));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // arc starts at the top (90 * 16 = 1440) and runs 270 degrees by way of left and bottom to
        // three o'clock; the arrowhead sits at its top end, pointing into the gap.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(8, 0.5);
        head.lineTo(11.5, 3);
        head.lineTo(8, 5.5);
        head.closeSubpath();
        p.fillPath(head, QColor(0, 96, 0));
        break;
    }
    default:
        break;
    }
    return image;
}

template <class A>
A* NewAction(TfrQzDB* frame, const char* name, const char* caption, const char* hint, int image)
{
    auto* action = new A(frame->alFrame);
    action->setObjectName(QLatin1String(name));
    action->setProperty("Category", QStringLiteral("QzDataset"));
    action->setText(QString::fromUtf8(caption));
    action->setToolTip(QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    if (image >= 0)
        action->setIcon(QIcon(QPixmap::fromImage(frame->ilImages->Image(image))));
    action->SetDataSource(frame->xdsMain);
    // The shortcut works while the focus is in this frame.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut context is measured from the widgets an action was added to, so the frame
    // itself must hold the action; otherwise the shortcut would depend on a tool bar or menu that
    // shows it.
    frame->addAction(action);
    return action;
}

}  // namespace

TfrQzDB::TfrQzDB(QWidget* parent) : TfrQzBase(parent)
{
    // Adding in ascending order makes list position and glyph index agree. Glyph 4 is added though
    // no action here uses it, since leaving it out would shift 5 to 10.
    for (int i = 0; i <= 10; ++i)
        ilImages->Add(RecordGlyph(i));

    xdsMain = new TQzDataSource(this);
    xdsMain->setObjectName(QStringLiteral("xdsMain"));
    xdsMain->AfterStateChange = [this](QObject* sender) { xdsMainAfterStateChange(sender); };

    miRecord = mmFrame->AddEntry(QStringLiteral("miRecord"), QStringLiteral("&Record"), 20);
    miCurrentArc = miRecord->addMenu(QStringLiteral("Archivio corrente"));
    miCurrentArc->setObjectName(QStringLiteral("miCurrentArc"));

    xacFirst = NewAction<TQzDataSetFirst>(this, "xacFirst", "&Primo", "Primo elemento", 0);
    xacPrior = NewAction<TQzDataSetPrior>(this, "xacPrior", "Pre&cedente", "Elemento precedente", 1);
    xacNext = NewAction<TQzDataSetNext>(this, "xacNext", "&Successivo", "Elemento successivo", 2);
    xacLast = NewAction<TQzDataSetLast>(this, "xacLast", "&Ultimo", "Ultimo elemento", 3);
    xacInsert = NewAction<TQzDataSetInsert>(this, "xacInsert", "&Inserisci", "Nuovo elemento", 5);
    xacDelete = NewAction<TQzDataSetDelete>(this, "xacDelete", "C&ancella", "Cancella elemento", 6);
    xacEdit = NewAction<TQzDataSetEdit>(this, "xacEdit", "&Modifica", "Modifica elemento", 7);
    xacPost = NewAction<TQzDataSetPost>(this, "xacPost", "C&onferma", "Conferma modifiche", 8);
    xacCancel = NewAction<TQzDataSetCancel>(this, "xacCancel", "A&nnulla", "Annulla modifiche", 9);
    xacRefresh = NewAction<TQzDataSetRefresh>(this, "xacRefresh", "Aggi&orna", "Aggiorna dati", 10);
    xacTrash = NewAction<TQzDataSetTrash>(this, "xacTrash", "C&ancella", "Cancella elemento", 6);
    xacSetDisable = NewAction<TQzDataSetDisable>(this, "xacSetDisable", "Storicizza", "Storicizza elemento", -1);

    LookupRefreshSwitch = true;
    xacFirst->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    xacPrior->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    xacNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    xacLast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    xacInsert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    xacDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    xacEdit->setShortcut(QKeySequence(Qt::Key_F2));
    xacPost->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    xacCancel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    xacRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    CollectActionShortcuts();
}

TfrQzDB::~TfrQzDB()
{
    // The handlers point at this frame, while xdsMain is its child and is deleted only later, by a
    // base destructor. Clearing them keeps a late state change from calling into a half-destroyed
    // frame; BeforeStateChange is set by a derived frame.
    xdsMain->AfterStateChange = nullptr;
    xdsMain->BeforeStateChange = nullptr;
}

void TfrQzDB::SyncSiblings()
{
    // In any other kind of window there is no frame list to walk, so nothing happens; empty slots
    // are skipped.
    if (auto* window = qobject_cast<TfmQzChildGen*>(GetOwnerForm(this)))
        for (int i = 0; i < window->FrameCount(); ++i)
            if (TFrame* other = window->GetFrame(i))
                SyncSiblingFrame(other);
}

void TfrQzDB::FillRecordMenu(QMenu* entry, TQzToolBar* bar)
{
    if (!entry)
        return;
    // Clearing deletes only actions the menu itself owns, such as the separators made below; the
    // tool bar's commands survive.
    entry->clear();
    if (!bar)
        return;
    // The menu receives the bar's own QAction objects, not copies, so text, enabled state and
    // visibility stay the same in both.
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            entry->addSeparator()->setText(QStringLiteral("-"));
        else
            entry->addAction(action);
    }
}

void TfrQzDB::FrameEnter(QObject* sender)
{
    TfrQzBase::FrameEnter(sender);
    // Filling here rather than in the constructor picks up buttons that derived constructors add
    // later, and changes to the bar since the last entry.
    FillRecordMenu(miCurrentArc, xoaCustom);
    if (LookupRefreshSwitch)
        for (TQzDBLookupEdit* lookup : findChildren<TQzDBLookupEdit*>())
            lookup->RefreshLookup();
}

void TfrQzDB::xdsMainAfterStateChange(QObject*)
{
    SyncSiblings();
}

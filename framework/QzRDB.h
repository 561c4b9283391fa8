#pragma once
// The data frame: a framework data source, the twelve record actions on it, the "Record" menu listing the tool
// bar's commands, and the freezing of the window's other data frames while this one edits a record.
#include "framework/QzRBase.h"

class QMenu;
class TQzDataSetCancel;
class TQzDataSetDelete;
class TQzDataSetDisable;
class TQzDataSetEdit;
class TQzDataSetFirst;
class TQzDataSetInsert;
class TQzDataSetLast;
class TQzDataSetNext;
class TQzDataSetPost;
class TQzDataSetPrior;
class TQzDataSetRefresh;
class TQzDataSetTrash;
class TQzDataSource;

class TfrQzDB : public TfrQzBase {
    Q_OBJECT
public:
    explicit TfrQzDB(QWidget* parent = nullptr);
    ~TfrQzDB() override;

    TQzDataSource* xdsMain;
    QMenu* miRecord;      // "&Record", group 20
    QMenu* miCurrentArc;  // "Archivio corrente": the tool bar's commands
    TQzDataSetFirst* xacFirst;
    TQzDataSetPrior* xacPrior;
    TQzDataSetNext* xacNext;
    TQzDataSetLast* xacLast;
    TQzDataSetInsert* xacInsert;
    TQzDataSetDelete* xacDelete;
    TQzDataSetEdit* xacEdit;
    TQzDataSetPost* xacPost;
    TQzDataSetCancel* xacCancel;
    TQzDataSetRefresh* xacRefresh;
    TQzDataSetTrash* xacTrash;
    TQzDataSetDisable* xacSetDisable;

    // Entering the frame refreshes the lookup edits of the frame and its nested frames.
    bool LookupRefreshSwitch = true;

    // Another frame of the window learns that this frame's edit state changed; nothing here.
    virtual void SyncSiblingFrame(TFrame* other) {}
    // SyncSiblingFrame for every frame of the window's list, this one included.
    void SyncSiblings();
    // The entry's sub-entries become the tool bar's commands in order, a separator for each separator.
    static void FillRecordMenu(QMenu* entry, TQzToolBar* bar);

    void FrameEnter(QObject* sender) override;
    virtual void xdsMainAfterStateChange(QObject* sender);
};

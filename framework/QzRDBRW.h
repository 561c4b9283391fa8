#pragma once
// The data frame with a grid page and a detail page that follow the edit state: editing moves to "Dettaglio" and
// leaves the grid page out of reach until the record is posted or cancelled, which brings back the page the user
// was on. Its tool bar carries the record commands.
#include "framework/QzRDB.h"

class QAction;
class TQzPageControl;

class TfrQzDBRW : public TfrQzDB {
    Q_OBJECT
public:
    explicit TfrQzDBRW(QWidget* parent = nullptr);
    ~TfrQzDBRW() override;

    QAction* obFirst;
    QAction* obPrior;
    QAction* obNext;
    QAction* obLast;
    QAction* obSeparator1;
    QAction* obInsert;
    QAction* obDelete;
    QAction* obEdit;
    QAction* obSeparator2;
    QAction* obPost;
    QAction* obCancel;
    QAction* obRefresh;
    QWidget* paPanel1;
    TQzPageControl* pcMain;
    QWidget* tsGrid;    // "Griglia"
    QWidget* tsDetail;  // "Dettaglio"

    int DetailPageIndex() const { return m_detailPageIndex; }
    int SavedPageIndex() const { return m_savedPageIndex; }
    // The data edit that had the focus when the user last left a detail page; a destroyed one counts as none.
    QWidget* RememberedDataEdit() const { return m_dataEdit; }

    // The window's other data frames are frozen while this one inserts or edits.
    void SyncSiblingFrame(TFrame* other) override;
    void xdsMainAfterStateChange(QObject* sender) override;
    void xdsMainBeforeStateChange(QObject* sender);
    void pcMainChanging(QObject* sender, bool& allow);
    void pcMainChange(QObject* sender);

private:
    int m_detailPageIndex = 1;
    int m_savedPageIndex = 0;
    QPointer<QWidget> m_dataEdit;
};

#pragma once
// What the two credit item lists share: a check list of every item the school defines, checked where the item is
// linked to the credit the credit frame has selected, with "Salva" and "Annulla". The school-credit list and the
// formative-credit list differ only in their tables, files and one written column (TqovCreItemsKind).
#include "framework/QzRBase.h"

#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QListWidget;
class QToolButton;
class TSQLClientDataSet;
class TSQLQuery;

struct TqovCreItemsKind {
    const char* caption;    // the context bar's hint
    const char* list;       // the check list's name
    const char* prefix;     // "Sco" / "Frm": names of the data sets and statements
    const char* itemId;     // iScoId / iFrmId
    const char* itemDesc;   // sScoLDesc / sFrmLDesc
    const char* itemsFile;  // Sco_Scol.xml / Frm_Form.xml
    const char* linkId;     // iCreScoId / iCreFrmId
    const char* linksFile;  // ClsCreSco.xml / ClsCreFrm.xml
    bool writesClass;       // the link's iClsId is written (formative items)
    const char* itemsSql;
    const char* linkSql;    // parameters iCreId and the item's id
    const char* insertSql;
    const char* deleteSql;
};

class TfrqovCreItems : public TfrQzBase {
    Q_OBJECT
public:
    TfrqovCreItems(const TqovCreItemsKind& kind, QWidget* parent);
    ~TfrqovCreItems() override;

    QListWidget* CheckList;
    QAction* aSave;
    QAction* aCancel;
    QToolButton* buSave;
    QToolButton* buCancel;
    TSQLClientDataSet* scdEle;     // the items
    TSQLClientDataSet* scdSel;     // the links, file mode read whole
    TSQLClientDataSet* scdInsDel;  // the link file written (file mode)
    TSQLQuery* qquIns;             // "Segreteria"
    TSQLQuery* qquDel;
    TSQLQuery* qquSel;

    // The credit whose items are shown; 0 = none (not stored yet, or nothing selected).
    int CurrentCreId = 0;
    // Changed by the user since the last load or save while a credit is selected.
    bool ItemsModified = false;

    void LoadForCredit(int creId);
    void ReloadItems();
    // The checks become links: missing ones added, unchecked ones removed. Failures raise; in file mode the link
    // file is written once, whole, so a failure leaves it as it was.
    void SaveItems();

    // The ids of the checked entries, in the list's order.
    QList<int> CheckedIds() const;

    // Also entered when the list is: the credit frame follows its lists.
    std::function<void(QObject* sender)> OnEnter;
    void FrameEnter(QObject* sender) override;

    // ---- handlers
    void aSaveExecute();
    void aCancelExecute();
    void ClickCheck();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsSegreteria() const;
    QString WorkFile(const char* name) const;
    // The items linked to the current credit.
    QSet<int> LinkedItems();
    bool IsLinkedInDatabase(int itemId);
    void SaveToFile();
    void SaveToDatabase();

    const TqovCreItemsKind& m_kind;
    bool m_segreteria = false;
    bool m_filling = false;
};

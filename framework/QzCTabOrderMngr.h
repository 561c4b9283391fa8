#pragma once
// Keeps the Tab key cycling inside one page of a frame: an invisible 1x1 panel placed last in the page's tab order
// sends the focus on to the page's first control as soon as it gets it.
#include <QList>
#include <QPointer>
#include <QWidget>

class TQzTabOrderMngr {
public:
    TQzTabOrderMngr();
    ~TQzTabOrderMngr();
    TQzTabOrderMngr(const TQzTabOrderMngr&) = delete;
    TQzTabOrderMngr& operator=(const TQzTabOrderMngr&) = delete;

    QWidget* Sheet() const { return m_sheet; }
    // A new sheet (or none): the panel moves onto it, the list is rebuilt and the panel placed last.
    void SetSheet(QWidget* sheet);
    // The sheet's controls in tab order, nested ones after their container, the panel included.
    void RefreshList();
    // Last in the sheet's tab order, coloured like the sheet.
    void PlacePanel();
    const QList<QPointer<QWidget>>& TabOrderList() const { return m_list; }
    QWidget* Panel() const { return m_panel; }

private:
    class HiddenPanel;
    void PanelEnter();

    QList<QPointer<QWidget>> m_list;
    // Made without owner; a sheet that goes takes it along.
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_sheet;
};

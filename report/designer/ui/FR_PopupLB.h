#pragma once
// The inspector's drop-down: a borderless window holding one list; a click on an item reports it.
#include <QWidget>

#include <functional>

class QListWidget;

class TfrPopupListBox : public QWidget {
    Q_OBJECT
public:
    explicit TfrPopupListBox(QWidget* owner);

    QListWidget* ListBox1() const { return m_list; }
    // Height of one item of the list.
    int ItemHeight() const;
    // Shows the list with the rows at the screen rectangle, the height trimmed to whole items.
    void ShowAt(int x, int y, int width, int rows);

    std::function<void(const QString& item)> OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* m_list;
};

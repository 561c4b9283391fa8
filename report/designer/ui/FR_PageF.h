#pragma once
// The window that carries a dialog page's design surface: it floats above the designer, never closes by itself,
// hands its keys to the designer (Ctrl+C, Ctrl+X, Ctrl+V as their Insert and Delete forms) and reports every move
// and resize so that the page keeps the window's bounds.
#include <QWidget>

#include <functional>

class TfrPageForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrPageForm(QWidget* designer);

    // The key as the designer takes it; true when it was used.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKey;
    std::function<void()> OnSelectAll;
    // Every move and resize of the window; unbound while the designer places it.
    std::function<void()> OnResized;

    // Turns the clipboard keys into their other forms; false for Ctrl+A (select all is run instead).
    static bool TranslateKey(int& key, Qt::KeyboardModifiers& modifiers);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

#pragma once
// The report engine's about box: two web addresses and two e-mail addresses as links, a picture that opens the
// project's page, and a client area that drags the box like its caption.
#include <QDialog>

class QLabel;
class QPushButton;

class TfrAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrAboutForm(QWidget* parent = nullptr);
    // The link labels (tag 1: e-mail, tag 2: web) and the picture (tag 3).
    QList<QLabel*> Links;
    QLabel* Image1;
    QPushButton* Button1;
    // Opens what a label with the tag stands for through the desktop's shell.
    static bool OpenLink(int tag, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_dragFrom;
};

void frDsgShowAbout(QWidget* parent);

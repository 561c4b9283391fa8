#pragma once
// The designer's flat combo boxes: cold (flat) while idle, hot (sunken border, raised button) under the mouse,
// with the focus or with the list open. The font combo lists the installed fonts with a TrueType mark, the recent
// fonts on top, and previews the highlighted font beside the open list.
#include "report/designer/core/FR_ComboCore.h"

#include <QComboBox>
#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;

class TfrCustomComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 11;

    explicit TfrCustomComboBox(QWidget* parent = nullptr);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int value) { setMaxVisibleItems(value); }
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int value);
    // Height of the open list for the items now held.
    int ListHeight() const;
    bool ListOpen() const { return m_listOpen; }
    bool ListOpensUp() const { return m_opensUp; }
    bool IsHot() const;
    // 0 cold, 1 hot, 2 list open.
    int ButtonState() const;
    // The rectangles of the drop-down button and of the image area left of the text.
    QRect ButtonRect() const;
    QRect ImageRect() const;
    QRect EditRect() const;

    void showPopup() override;
    void hidePopup() override;

    std::function<void()> OnDropDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Draws the selected item's image into the image area (the base only fills it).
    virtual void DrawImage(QPainter& painter, const QRect& area);
    void PlaceEdit();
    int m_imageWidth = 0;

private:
    void DrawArrow(QPainter& p, bool pressed);
    int m_itemHeight = 13;
    bool m_readOnly = false;
    bool m_mouseIn = false;
    bool m_listOpen = false;
    bool m_opensUp = false;
};

class TfrComboBox : public TfrCustomComboBox {
    Q_OBJECT
public:
    explicit TfrComboBox(QWidget* parent = nullptr);
};

// The preview beside the font list: the highlighted font's name in that font.
class TfrFontPreview : public QWidget {
    Q_OBJECT
public:
    explicit TfrFontPreview(QWidget* owner);
    void SetFontName(const QString& name);
    QString FontName() const;
    QLabel* Panel() const { return m_panel; }

private:
    QLabel* m_panel;
};

class TfrFontComboBox : public TfrCustomComboBox {
    Q_OBJECT
public:
    explicit TfrFontComboBox(QWidget* parent = nullptr);
    ~TfrFontComboBox() override;

    bool ShowMRU() const { return m_list.ShowMRU; }
    void SetShowMRU(bool value) { m_list.ShowMRU = value; }
    QString MRURegKey() const { return m_list.MRURegKey(); }
    void SetMRURegKey(const QString& key) { m_list.SetMRURegKey(key); }
    int MRUCount() const { return m_list.MRUCount(); }
    const TfrFontList& FontList() const { return m_list; }
    TfrFontPreview* Preview() const { return m_preview; }
    static QImage TrueTypeMark();

    // Refills the list from the installed fonts (or the given ones) and the registry's recent fonts.
    void PopulateList();
    void PopulateList(const std::vector<TfrFontItem>& fonts);

    void showPopup() override;
    void hidePopup() override;

    // Every selection change but those of a refill.
    std::function<void()> OnClick;

protected:
    void DrawImage(QPainter& painter, const QRect& area) override;
    bool event(QEvent* event) override;

private:
    void Chosen(int index);
    void SyncItems();
    TfrFontList m_list;
    TfrFontPreview* m_preview;
    bool m_refilling = false;
};

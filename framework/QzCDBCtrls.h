#pragma once
// The framework's data-aware edits. An edit shows one field of the current record of a framework data source but
// never writes into the data set: it registers with the data source, which on Post asks every registered edit for
// its value and validity and hands the values to the query collection. Typing puts the data source into insert
// or edit state by itself. A 10 x 10 picture beside the edit shows what kind of selection it offers and runs the
// edit's shortcut action when clicked. The lookup edit shows, for the integer key in its field, the text a list
// query gives, and lets the user pick another row by typing its text, its code (Ctrl held) or through the search
// window (F8).
#include "framework/QzCDB.h"
#include "platform/Color.h"
#include "platform/ShortCut.h"
#include "platform/data/DataSource.h"
#include "platform/ui/MaskEdit.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>

class QTimer;
class TImageList;
class TQzCustomDBEdit;
class TSQLQuery;
class TfmQzSearch;

enum TQzIconType { xctSelectIns = 0, xctSelectOnly = 1, xctSelectFree = 2, xctCustom = 3, xctNone = 4 };

// Sender (the icon's parent) and the picture to fill.
using TQzNotifyIconSel = std::function<void(QObject* sender, QImage& picture)>;
// Sender, Valid, Msg.
using TQzValidateEvent = std::function<void(QObject* sender, bool& valid, QString& message)>;

// The picture beside an edit.
class TQzEditIcon : public QLabel {
    Q_OBJECT
public:
    explicit TQzEditIcon(QWidget* parent = nullptr);
    ~TQzEditIcon() override;

    TQzIconType IconType() const { return m_iconType; }
    void SetIconType(TQzIconType type);
    TQzNotifyIconSel OnIconSelect;

    TQzCustomDBEdit* Edit() const { return m_edit; }
    void SetEdit(TQzCustomDBEdit* edit) { m_edit = edit; }
    const QImage& Picture() const { return m_picture; }
    // The three selection pictures, from the framework's image library (EQzError when it is missing).
    void LoadIcons();
    TImageList& Images() { return *m_images; }
    // A click: the edit's shortcut action, when the edit may change its data.
    void IconClick();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowPicture();

    TQzIconType m_iconType = xctNone;
    QImage m_picture;
    std::unique_ptr<TImageList> m_images;
    TQzCustomDBEdit* m_edit = nullptr;
};

// The name after the first point, blanks trimmed: "Tab.Name" gives "Name".
QString StripQualifier(const QString& name);

class TQzCustomDBEdit : public TCustomMaskEdit, public IQzDataControl {
    Q_OBJECT
public:
    explicit TQzCustomDBEdit(QWidget* parent = nullptr);
    ~TQzCustomDBEdit() override;

    // ---- IQzDataControl
    void GetValue(TQzVariant& value) override;
    TField* GetField() override;
    TField* GetKeyField() override;
    TField* GetDisplayField() override;
    void ReloadFromField() override;
    void ShowDefaultValue() override;
    bool Validate(QString& message) override;

    QString DataField() const { return GetDataField(); }
    virtual void SetDataField(const QString& name);
    TQzDataSource* DataSource() const;
    virtual void SetDataSource(TQzDataSource* dataSource);
    TFieldDataLink& DataLink() { return m_dataLink; }

    TQzIconType IconType() const { return m_icon->IconType(); }
    void SetIconType(TQzIconType type) { m_icon->SetIconType(type); }
    void SetOnIconSelect(TQzNotifyIconSel handler) { m_icon->OnIconSelect = std::move(handler); }
    TQzEditIcon* Icon() const { return m_icon; }

    TQzValidateEvent OnValidate;
    TColor SelectedColor = 8716287;  // light yellow
    TColor SelectedFontColor = 0;
    bool ReadOnly() const override { return m_readOnly; }
    void SetReadOnly(bool value) override;

    // The background and text colours last applied.
    TColor Color() const { return m_color; }
    TColor FontColor() const { return m_fontColor; }
    // The field alignment last applied.
    TAlignment FieldAlignment() const { return m_alignment; }
    bool Focused() const { return m_focused; }
    bool RefreshPending() const { return m_refreshPending; }
    TShortCut ShortcutKey() const { return m_shortcut; }

    // Sets the bounds and places the icon beside them (a hidden edit gets no move events from Qt until shown).
    void SetBounds(int left, int top, int width, int height);

    // May the edit change its data: the field can be modified, the edit is writable and enabled, and the data
    // source lets it.
    bool CanModifyData() const { return EditCanModify(); }
    static bool CanEditSource(const TQzDataSource* dataSource);

    // ---- operations of the edit, in the order of the class's own table
    virtual void BindingChanged();
    virtual void DataChange();
    virtual void EditingChange() {}
    virtual void UpdateData();
    virtual void ActiveChange();
    // May change the text painted while the edit paints itself.
    virtual void PaintText(QString& text) {}
    virtual void LoadTextFromField();
    virtual void UpdateLook();
    // F8 for the plain edit: OnKeyDown with a copy of the key.
    virtual void ShortcutAction();
    virtual bool DoValidate(QString& message);

protected:
    QString GetDataField() const { return m_dataLink.FieldName(); }
    void SetMaxLengthFromField();
    void ApplyColors();
    // Sets the text as loaded from the field (not a change of the user's).
    void SetLoadedText(const QString& text);
    QString DefaultValueText() const { return m_defaultValue; }
    void SetDefaultValueText(const QString& value) { m_defaultValue = value; }
    void SetShortcutKey(TShortCut shortcut) { m_shortcut = shortcut; }
    // Starts an insert (empty data set) or an edit of the data source in browse state; false when the matching
    // lock is set.
    bool StartEditingSource();
    bool DataSetEmpty() const;

    bool EditCanModify() const override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    void ShowError(const std::exception& error) override;

    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

    // Widgets beside the edit follow its parent (the icon; the lookup's code box).
    virtual void ParentChanged();

private:
    void PlaceIcon();
    // The edit is where the user can see it (else a reload waits for the next painting).
    bool OnView() const;

    TFieldDataLink m_dataLink;
    QPointer<TQzEditIcon> m_icon;
    QPointer<TQzDataSource> m_dataSource;
    TAlignment m_alignment = taLeftJustify;
    TShortCut m_shortcut = scNone;
    bool m_focused = false;
    bool m_refreshPending = true;
    bool m_readOnly = false;
    bool m_loading = false;
    QString m_defaultValue;
    TColor m_color = clWindow;
    TColor m_fontColor = clWindowText;
};

class TQzDBEdit : public TQzCustomDBEdit {
    Q_OBJECT
public:
    using TQzCustomDBEdit::TQzCustomDBEdit;
    QString DefaultValue() const { return DefaultValueText(); }
    void SetDefaultValue(const QString& value) { SetDefaultValueText(value); }
};

class TQzDBLookupEdit;
using TQzShowSrcFormNotify = std::function<void(QObject* sender, TfmQzSearch* searchForm)>;
using TQzCloseSrcFormNotify = std::function<void(QObject* sender, TfmQzSearch* searchForm, int modalResult)>;
using TQzSetSearchQuery = std::function<void(QObject* sender, TfmQzSearch* searchForm, QString& commandText)>;

class TQzDBLookupEdit : public TQzCustomDBEdit {
    Q_OBJECT
public:
    explicit TQzDBLookupEdit(QWidget* parent = nullptr);
    ~TQzDBLookupEdit() override;

    // ---- IQzDataControl
    void GetValue(TQzVariant& value) override;
    TField* GetKeyField() override;
    TField* GetDisplayField() override;
    void ShowDefaultValue() override;

    QString ListCommandText() const { return m_listCommandText; }
    void SetListCommandText(const QString& text) { m_listCommandText = text; }
    QString KeyField;
    QString KeyFieldCode() const { return m_keyFieldCode; }
    void SetKeyFieldCode(const QString& field);
    QString ListField;
    QString ListSearchField;
    QString SearchForm = QStringLiteral("TfmQzSearch");
    QString Detail;
    bool AutoSeek = false;
    int DefaultValue() const { return m_defaultKey; }
    void SetDefaultValue(int key);

    TQzShowSrcFormNotify OnShowSearchForm;
    TQzCloseSrcFormNotify OnCloseSearchForm;
    std::function<void(QObject* sender)> OnChangeFKValue;
    TQzSetSearchQuery OnSetSearchQuery;

    // -1 is none.
    int KeyValue() const { return m_keyValue; }
    virtual void SetKeyValue(int key);
    // Rebuilds the queries and shows the field again (the data frames call it when they are entered).
    void RefreshLookup();

    // The queries, the code box, the completion timer and the search window (none before its first use).
    TSQLQuery* KeyQuery() const { return m_keyQuery.get(); }
    TSQLQuery* CodeQuery() const { return m_codeQuery.get(); }
    TSQLQuery* SearchQuery() const { return m_searchQuery.get(); }
    QLineEdit* CodeBox() const { return m_codeBox; }
    QTimer* CompletionTimer() const { return m_timer; }
    TfmQzSearch* SearchWindow() const;

    // Lookups: the list text of a key, of a code, of the first row starting with a text.
    QString LookupByKey(int key);
    QString LookupByCode(const QString& code);
    QString SearchByText(const QString& text);
    // The three queries from the list text; an empty gate text empties them.
    void BuildQueries(const QString& gateText);
    void PrepareQuery(TSQLQuery* query);
    // The completion timer fired.
    void AutoComplete();
    // The order clause of the search window's text: "##ORDERBY##" where the sort column goes.
    static QString AddOrderByMacro(const QString& text);

    void ShortcutAction() override;
    void LoadTextFromField() override;
    void ActiveChange() override;

protected:
    virtual void DoShowSearchForm(TfmQzSearch* searchForm);
    virtual void DoCloseSearchForm(TfmQzSearch* searchForm, int modalResult);

    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void DoExit() override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void ParentChanged() override;

private:
    // The key query opened (with the key 1) to reach its fields; none when it has no text.
    bool OpenKeyQueryForFields();
    // The query prepared for a lookup: EQzInternalError when it has text but no parameter.
    bool PrepareLookup(TSQLQuery* query);
    void CheckParams(TSQLQuery* query) const;
    QString ListValue(TSQLQuery* query) const;
    int KeyOf(TSQLQuery* query) const;
    void CodeKeyUp();
    void RestartTimer();

    QString m_listCommandText;
    QString m_keyFieldCode;
    int m_defaultKey = 0;
    int m_keyValue = -1;
    std::unique_ptr<TSQLQuery> m_keyQuery;
    std::unique_ptr<TSQLQuery> m_codeQuery;
    std::unique_ptr<TSQLQuery> m_searchQuery;
    TSQLQuery* m_lastQuery = nullptr;
    QTimer* m_timer;
    QPointer<QLineEdit> m_codeBox;
    QPointer<TfmQzSearch> m_searchForm;
    bool m_refreshAtNextSearch = false;
};

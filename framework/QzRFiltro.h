#pragma once
// The filter frame: a tree of conditions on the fields of a structure document, joined by AND and OR groups,
// shown as the SQL condition it stands for and saved and loaded as XML (".flt" files).
//
// The condition comes in two forms. The one shown (the "&Sorgente" page, GetFilterSQL) writes every value as a
// literal: texts quoted with their quotes doubled, numbers only when they are numbers, and as written. The one
// that runs (GetFilterRunSQL) never holds a typed value: each value is a parameter, so nothing a user types becomes
// SQL. A real is compared as the number written, exactly, whatever column its field names: where the frame knows
// the query the condition goes into, in the type the database describes for the field's column there (a plain
// comparison, which an index on the column serves), elsewhere by the column's own arithmetic row by row.
// Field expressions and enumeration queries come from the program's structure and stay as given.
#include "framework/QzRBase.h"
#include "platform/FormatSettings.h"
#include "platform/data/DBTypes.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <vector>

class QComboBox;
class QDomDocument;
class QDomElement;
class QIODevice;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QXmlStreamWriter;
class TCustomConnection;
class TDateEdit;
class TQzPageControl;
class TQzRDBMSConst;

// Field types of the structure document (a bit each: an operator's high byte is the set of types it takes).
enum : quint16 {
    xftBoolean = 256, xftInteger = 512, xftReal = 1024, xftString = 2048, xftEnum = 4096, xftEnumFree = 8192,
    xftDateTime = 16384,
};
// Operators: high byte the field types, low byte the number.
enum : quint16 {
    xopEqual = 0xFF00, xopNotEqual = 0xFF01, xopGreater = 0x4602, xopGreaterEqual = 0x4603, xopLess = 0x4604,
    xopLessEqual = 0x4605, xopLike = 0x2806, xopNotLike = 0x2807, xopIsNull = 0xFF08, xopIsNotNull = 0xFF09,
};

// The type code of a structure's type name (any case); 0 for an unknown name.
quint16 QzFilterTypeOf(const QString& name);
// The operators in the order they are offered.
const QList<quint16>& QzFilterOperators();
// "uguale a" ...; empty for an unknown code.
QString QzFilterOperatorName(quint16 code);
bool QzFilterIsNullTest(quint16 code);

// One entry of an enumeration: its integer key and its text.
struct TQzKeyText {
    int Key = 0;
    QString Text;
    bool operator==(const TQzKeyText&) const = default;
};
using TQzKeyTextList = QList<TQzKeyText>;

// A parameter of the running form of a filter condition.
struct TQzFilterParam {
    QString Name;
    TFieldType DataType = ftUnknown;
    QVariant Value;
};
using TQzFilterParams = QList<TQzFilterParam>;
// What the names of those parameters begin with: the word of the framework's filter markers, which no query of a
// program uses for parameters of its own.
QString QzFilterParamPrefix();

// One filterable field of the structure.
class TQzFilterField {
public:
    QString Code;
    QString Field;
    quint16 Type = 0;
    QString Caption;
    QString EnumLookupTable;
    // Column numbers (0-based) or names of the value source; both empty for fields without enumeration.
    QString EnumKeyField;
    QString EnumListField;
    bool ListFieldIsText = true;
    // The values read from the source, once read.
    std::unique_ptr<TQzKeyTextList> Values;

    // Reads the attributes of a field element of the structure.
    void LoadFromNode(const QDomElement& node);
};

// The data of one condition node.
struct TQzTreeField {
    TQzFilterField* Field = nullptr;
    quint16 Operator = 0;
    QVariant Value;
};

class TfrQzFiltro : public TfrQzBase {
    Q_OBJECT
public:
    enum : int { fmAdd = 0, fmEdit = 1, fmBrowse = 2 };

    explicit TfrQzFiltro(QWidget* parent = nullptr);
    ~TfrQzFiltro() override;

    // ---- the parts of the frame
    QAction* acAdd;
    QAction* acDelete;
    QAction* acEdit;
    QAction* acNewGroup;
    QAction* acDelGroup;
    QAction* acConfirm;
    QAction* acCancel;
    QAction* acConditionAND;
    QAction* acConditionOR;
    QAction* acLoad;
    QAction* acSave;
    QAction* obGroupSeparator;  // the tool bar's separator before the group commands
    QMenu* miFilter;            // "&Filtro"
    QMenu* miGroup;             // "&Gruppo"
    QMenu* pmTree;              // the tree's pop-up
    QAction* pmGroupSeparator;
    QWidget* paCondition;
    QLabel* laField;
    QLabel* laOperator;
    QLabel* laValue;
    QComboBox* cbField;
    QComboBox* cbOperator;
    QComboBox* cbValue;   // made by the frame
    TDateEdit* deValue;   // made by the frame
    TQzPageControl* pcFilter;
    QWidget* tsTree;      // "Visione ad &albero"
    QWidget* tsSource;    // "&Sorgente"
    QTreeWidget* tvFilter;
    QPlainTextEdit* meSource;

    // Initial folder of the file dialogs; empty for the system's default.
    QString FilterFolder;

    // ---- structure
    void SetStructureXML(const QString& text);
    QString StructureGUID() const;
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TQzFilterField* Fields(int index) const { return m_fields.at(static_cast<size_t>(index)).get(); }
    TQzFilterField* FindField(const QString& code) const;

    // ---- the filter
    // The condition as it is shown: values as literals. EQzError "Condizione errata!" for a group with one child.
    QString GetFilterSQL();
    // The condition that runs: every value a parameter (appended to `params`).
    QString GetFilterRunSQL(TQzFilterParams& params);
    // The query the running condition goes into (at its filter markers, the comments holding "QZRPTFILTER") and
    // the connection it runs on; none: not known. A field's column is described in that query once, when a
    // number is first compared with it.
    void SetFilteredQuery(TCustomConnection* connection, const QString& commandText);
    QString GetFilterXML() const;
    void SaveToStream(QIODevice& stream) const;
    // The file is written whole or not at all.
    void SaveToFile(const QString& fileName) const;
    void LoadFromFile(const QString& fileName);
    void LoadFromStream(QIODevice& stream);
    // A saved filter is outside input: it is taken whole or not at all. Groups are AND or OR; every item names a
    // field of the structure and an operator offered for its type. EQzError for a filter of another structure and
    // for anything else amiss (one message naming the line and the element); the tree is then left as it was.
    void LoadFilterXML(const QDomDocument& document, QTreeWidget* tree);
    void SetGroupsAllowed(bool allowed);
    bool GroupsAllowed() const { return m_groupsAllowed; }

    int Mode() const { return m_mode; }
    void SetMode(int mode);

    // ---- nodes
    static bool IsCondition(const QTreeWidgetItem* item);
    static TQzTreeField* ConditionOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* RootNode() const;
    QTreeWidgetItem* SelectedNode() const;
    int NodeCount() const;

    // ---- overridable steps
    virtual QString OperatorFormat(quint16 code) const;
    // The shown form of one condition.
    virtual QString ConditionSQL(const TQzTreeField& condition) const;
    virtual QString ConditionText(const TQzTreeField& condition);
    virtual void FillEnumValues(QComboBox* list, TQzFilterField* field);
    virtual void LoadStructure();

    // ---- what the controls do (public for the window's keys and for tests)
    void FillOperators(TQzFilterField* field);
    void ShowValueControl();
    void UpdateActions();
    // The running form of one condition; its value parameters appended.
    QString ConditionRunSQL(const TQzTreeField& condition, TQzFilterParams& params) const;
    // Reads "key;text" lines; a last line without its line feed counts; EConvertError for a key that is no
    // integer.
    static void ParseKeyTextList(const QString& text, const QString& separator, TQzKeyTextList& list);
    // The values of a field, read from its source the first time; none when the structure has no source for it.
    const TQzKeyTextList* FieldValues(TQzFilterField* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildActions();
    void BuildControls();
    void acAddExecute();
    void acDeleteExecute();
    void acEditExecute();
    void acNewGroupExecute();
    void acDelGroupExecute();
    void acConfirmExecute();
    void acCancelExecute();
    void acConditionExecute(const QString& text);
    void acLoadExecute();
    void acSaveExecute();
    void tvFilterDblClick(QTreeWidgetItem* item);
    void cbFieldChange();
    void cbOperatorChange();
    void cbValueEnter();
    void pcFilterChange();
    // Runs the action as the class library would from code: updated first, nothing when disabled.
    void RunAction(QAction* action);
    // Edits typed in the frame leave the frame's shortcuts to the frame.
    void ClaimShortcuts(QWidget* widget);
    TQzFilterField* ChosenField() const;
    quint16 ChosenOperator() const;
    // The value of the controls for the condition; false (with a message) when it cannot be taken.
    bool TakeValue(TQzFilterField* field, quint16 op, QVariant& value);
    // Whether a condition on the field holds the key of an entry of its values rather than a text.
    static bool TakesKey(const TQzFilterField& field);
    // Why the text cannot be a value of the field (a phrase for a message), empty when it can; `value` then
    // holds it as a condition keeps it. The window's editor and the reader of saved filters take the same values.
    QString ValueRefusal(TQzFilterField* field, const QString& text, QVariant& value);
    QString GroupSQL(QTreeWidgetItem* group, TQzFilterParams* params);
    QString ConditionSQLTo(const TQzTreeField& condition, TQzFilterParams* params) const;
    QString FilterSQLTo(TQzFilterParams* params);
    // Reads a saved filter whole into `tree`; refused (EQzError naming the line and the element), the tree stays.
    void LoadFilterBytes(const QByteArray& bytes, QTreeWidget* tree);
    bool StructureHasCode(const QString& id) const;
    void WriteGroupXML(QXmlStreamWriter& xml, QTreeWidgetItem* group) const;
    void FillFromQuery(const QString& sql, TQzFilterField* field, TQzKeyTextList& list) const;
    QDomElement FindSource(const QString& code) const;
    bool StructureHasSources() const;
    QTreeWidgetItem* AddGroupNode(QTreeWidgetItem* parent, const QString& text);
    // The type of a field expression's values where the condition goes into the filtered query, as its database
    // describes it: a binary floating-point number, a scaled integer of `Scale` decimals, or not known.
    struct ColumnType {
        enum Kind : quint8 { Unknown, Binary, Exact };
        Kind Type = Unknown;
        int Scale = 0;
    };
    ColumnType DescribedColumn(const QString& expression) const;

    std::unique_ptr<QDomDocument> m_structure;
    std::vector<std::unique_ptr<TQzFilterField>> m_fields;
    std::unique_ptr<TQzRDBMSConst> m_dbConst;
    int m_mode = fmBrowse;
    bool m_groupsAllowed = true;
    enum { vsDropDownList, vsDropDown, vsSimple } m_valueStyle = vsSimple;
    QPointer<TCustomConnection> m_filteredConnection;
    QString m_filteredQuery;
    mutable QHash<QString, ColumnType> m_columnTypes;  // by field expression, for the filtered query
};

#pragma once
// Header records of the entry grids (subject, subject component, pupil) and the header lists that hold them.
// Lists keep the records through shared pointers, so a window that still shows a list's records keeps them alive
// after the list was rebuilt for another session.
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// A subject.
struct TRecMat {
    qint32 iId = 0;          // iClsSesMatId; iMatId in DebtSubjects and PupilYearSubjects
    QString sMatSDesc;       // "Sigla"
    QString sMatLDesc;
    QString sMatCodUser;
    qint32 iMatRmaId = 0;    // subject row of the curriculum
    bool bInMedia = false;   // counts in the average
};

// A subject component graded on one scale.
struct TRecCmp {
    qint32 iCmpScaId = 0;
    qint32 iScaId = 0;
    QString sCmpSDesc;
    QString sCmpLDesc;
    QString sScaDesc;
    bool bInMedia = false;
};

// A pupil of the class.
struct TRecAna {
    QString sPosReg;         // register number, two characters
    QString sAnaNome;
    QString sAnaCognome;
    qint32 iAnaId = 0;
    qint32 iSitId = 0;
    qint32 iPstId = 0;
};

// Register number as the grids show it: the last two digits, zero-padded (7 "07", 105 "05").
QString PosRegText(qint32 iSitPosReg);

// What a list entry carries besides its text: a header record, an integer (the component of a subject a pupil
// takes) or nothing (the placeholder at index 0).
using THeaderObject = std::variant<std::monostate, std::shared_ptr<TRecMat>, std::shared_ptr<TRecCmp>,
                                   std::shared_ptr<TRecAna>, qint32>;

// The id a duplicate test compares: a subject's iId, a component's iCmpScaId; none for other entries.
std::optional<qint32> HeaderId(const THeaderObject& object);

// A list of texts with objects, in order.
class THeaderList {
public:
    struct Entry {
        QString Text;
        THeaderObject Object;
    };

    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    void Clear() { m_entries.clear(); }
    // Clears the list and puts the placeholder (empty text, no object) at index 0.
    void ResetWithPlaceholder();
    void Add(const QString& text, THeaderObject object = {}) { m_entries.append({text, std::move(object)}); }
    void Insert(int index, const QString& text, THeaderObject object = {});
    void Delete(int index) { m_entries.removeAt(index); }

    const Entry& At(int index) const { return m_entries.at(index); }
    const QString& Strings(int index) const { return m_entries.at(index).Text; }
    const THeaderObject& Objects(int index) const { return m_entries.at(index).Object; }
    // The entry's record of that kind, null when the entry holds another object or none.
    std::shared_ptr<TRecMat> Mat(int index) const;
    std::shared_ptr<TRecCmp> Cmp(int index) const;
    std::shared_ptr<TRecAna> Ana(int index) const;
    std::optional<qint32> Integer(int index) const;

    // First entry with exactly this text; -1 when none.
    int IndexOf(const QString& text) const;
    QStringList Texts() const;

private:
    QList<Entry> m_entries;
};

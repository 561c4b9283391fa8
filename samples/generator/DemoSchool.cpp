/*
 * Generates the data files of an invented school and packs them into an archive. Constant tables
 * hold classes, subjects, pupils and grades; small functions derive the keys from them, so that
 * files written separately refer to the same records. Each Write function fills one or more Packet
 * objects with rows and saves them as XML datasets. Write runs WriteFiles for the first-term
 * package and then WritePackage, which zips the names FileNames lists. WriteSiblingFiles starts
 * from the same files, replaces several with final-term versions and adds credits, outcomes and
 * judgements. Unknown ids and failed writes end in an Exception.
 */
#include "samples/generator/DemoSchool.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FormatSettings.h"
#include "platform/Win1252.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "samples/generator/DemoTemplates.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QVariant>

#include <zip.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// ---- the school, as tables --------------------------------------------------------------------------------------

QString T(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The years' limits serve as validity dates in the entries as well: rows carry the year's first
// day as dInsert and dStart, and its last day as dEnd.
const QDate kYearStart{2025, 9, 1};
const QDate kYearEnd{2026, 8, 31};
const QDate kLastYearStart{2024, 9, 1};
const QDate kLastYearEnd{2025, 8, 31};
constexpr int kYear = 25;      // iAnsId of 2025/2026
constexpr int kLastYear = 24;  // iAnsId of 2024/2025
constexpr int kSessionDwg = 8; // iAnsSesDwgId: first term of 2025/2026 at this school
constexpr int kFirstTermDwg = 7; // iAnsSesDwgId of the first term in the sibling modes' school, whose term is the final
constexpr int kTeacher = 5002; // the teacher the package is for

struct Teacher {
    int iAnaId;
    const char* sDocNome;
};
const Teacher kTeachers[] = {
    {5001, "Bianchi Maria Teresa"}, {5002, "Ferri Paolo"},  {5003, "Greco Anna"},
    {5004, "Lucà Stefano"},         {5005, "Parodi Sergio"}, {5006, "Neri Elisabetta"},
    {5007, "Rota Marco"},           {5008, "Sanna Giovanni"}, {5009, "Testa Laura"},
};

// An unknown id gives an empty name, unlike the lookups for subjects, components, classes and
// pupils, which throw.
QString TeacherName(int id)
{
    for (const Teacher& t : kTeachers)
        if (t.iAnaId == id)
            return T(t.sDocNome);
    return {};
}

struct Subject {
    int iMatId;
    const char* codUser;
    const char* sDesc;
    const char* lDesc;
    const char* codMin;
};
const Subject kSubjects[] = {
    {1, "ITA", "Ital.", "Lingua e letteratura italiana", "A011"},
    {2, "MAT", "Mat.", "Matematica", "A026"},
    {3, "ING", "Ingl.", "Lingua e cultura inglese", "AB24"},
    {4, "STO", "Stor.", "Storia", "A019"},
    {5, "SCI", "Sc.", "Scienze naturali", "A050"},
    {6, "FIS", "Fis.", "Fisica", "A027"},
    {7, "SMS", "Sc.mot.", "Scienze motorie e sportive", "A048"},
    {8, "IRC", "Rel.", "Religione cattolica", "IRC"},
};
constexpr int kReligion = 8;

// Throws on an unknown id, so a mistyped number in the tables stops the run before the file is
// saved.
const Subject& SubjectById(int id)
{
    for (const Subject& s : kSubjects)
        if (s.iMatId == id)
            return s;
    throw Exception(QStringLiteral("materia %1 sconosciuta").arg(id));
}

struct Scale {
    int iScaId;
    const char* desc;
};
const Scale kScales[] = {{1, "Decimi"}, {2, "Giudizi di religione"}, {3, "Livelli di competenza"}};

QString ScaleName(int id)
{
    for (const Scale& s : kScales)
        if (s.iScaId == id)
            return T(s.desc);
    return {};
}

// A component of a subject graded on one scale (iCmpScaId).
struct Component {
    int iCmpScaId;
    int iScaId;
    const char* sDesc;
    const char* lDesc;
    int tass;      // 1: taxonomy
    int inMedia;   // counts in the average
};
// The scale decides which levels a component accepts, and scale 1 is the one that also gets
// proposed grades in LivVtp.xml. Components with inMedia 0 are left out of AluMed.xml.
const Component kComponents[] = {
    {201, 1, "S.", "Scritto", 0, 1},
    {202, 1, "O.", "Orale", 0, 1},
    {203, 1, "P.", "Pratico", 0, 1},
    {204, 3, "Comp.", "Competenze", 1, 0},
    {205, 2, "Giud.", "Giudizio", 0, 0},
};

const Component& ComponentById(int id)
{
    for (const Component& c : kComponents)
        if (c.iCmpScaId == id)
            return c;
    throw Exception(QStringLiteral("componente %1 sconosciuta").arg(id));
}

struct ClassInfo {
    int iClsId;
    const char* sClsDesc;
    int iClsSesId;
    int annoCorso;  // iAcsId and iAcsAnnoCorso
    int iPstId;     // the class position all its pupils share
};
// The session id is the base of the subject keys in ClsSesMatId, and the position id links the
// class's pupils with the subject rows of MatRmaPst.xml.
const ClassInfo kClasses[] = {{31, "3A", 301, 3, 71}, {42, "4B", 302, 4, 72}};

// The subjects of a class session in curriculum order, with their components.
struct ClassSubject {
    int iClsId;
    int iMatId;
    std::vector<int> components;
};
// The position of a subject within its class becomes part of its key, so inserting one in the
// middle renumbers those after it. Keys of 3A start at 3011 and those of 4B at 3021, so an
// eleventh subject in 3A would collide with the first of 4B.
const std::vector<ClassSubject> kClassSubjects = {
    {31, 1, {201, 202, 204}}, {31, 2, {201, 202}}, {31, 3, {201, 202}},
    {31, 4, {202}},           {31, 5, {202, 203}}, {31, 8, {205}},
    {42, 1, {201, 202}},      {42, 2, {201, 202}}, {42, 3, {201, 202}},
    {42, 6, {202, 203}},      {42, 7, {203}},      {42, 8, {205}},
};

const ClassInfo& ClassById(int id)
{
    for (const ClassInfo& c : kClasses)
        if (c.iClsId == id)
            return c;
    throw Exception(QStringLiteral("classe %1 sconosciuta").arg(id));
}

// Counts the entries of the same class up to and including this one, starting at 1: physics of 4B
// is the fourth. Entries are compared by address, so the argument must be a reference into
// kClassSubjects; a copy would give 0.
int Order(const ClassSubject& cs)
{
    int order = 0;
    for (const ClassSubject& other : kClassSubjects) {
        if (other.iClsId == cs.iClsId)
            ++order;
        if (&other == &cs)
            return order;
    }
    return 0;
}

// The key joins the class session and the subject's order: mathematics of 3A is 301 * 10 + 2 =
// 3012, physics of 4B is 302 * 10 + 4 = 3024. Asking for a subject the class does not take throws.
int ClsSesMatId(int clsId, int matId)
{
    for (const ClassSubject& cs : kClassSubjects)
        if (cs.iClsId == clsId && cs.iMatId == matId)
            return ClassById(clsId).iClsSesId * 10 + Order(cs);
    throw Exception(QStringLiteral("la classe %1 non ha la materia %2").arg(clsId).arg(matId));
}

// Moves the subject key into a range of its own, so 3012 becomes 5012. It is unique wherever the
// subject key is.
int MatRmaId(int clsId, int matId)
{
    return 5000 + (ClsSesMatId(clsId, matId) - 3000);
}

// Pupils in register order. `exempt` names the subject the pupil does not take (0: none).
struct Pupil {
    int iClsId;
    int posReg;
    const char* surname;
    const char* name;
    int exempt;
};
// Register numbers run from 1 to 20 in each class without gaps, because the grade tables use row r
// for register number r + 1. Where a pupil is exempt from a graded subject, the grade cell must be
// empty too: number 5 of 3A has no religion grade and number 9 of 4B no sport grade.
const Pupil kPupils[] = {
    {31, 1, "Alberti", "Giulia", 0},     {31, 2, "Barbieri", "Luca", 0},     {31, 3, "Bianchi", "Sofia", 0},
    {31, 4, "Cantù", "Niccolò", 0},      {31, 5, "Colombo", "Andrea", 8},    {31, 6, "D'Amico", "Chiara", 0},
    {31, 7, "De Luca", "Matteo", 0},     {31, 8, "Esposito", "Francesca", 0}, {31, 9, "Ferrari", "Lorenzo", 0},
    {31, 10, "Fontana", "Aurora", 0},    {31, 11, "Galli", "Tommaso", 0},    {31, 12, "Greco", "Beatrice", 0},
    {31, 13, "Lombardi", "Riccardo", 0}, {31, 14, "Mancini", "Ludovica", 0}, {31, 15, "Marino", "Gabriele", 0},
    {31, 16, "Moretti", "Elena", 0},     {31, 17, "Ricci", "Alessandro", 0}, {31, 18, "Rinaldi", "Martina", 0},
    {31, 19, "Romano", "Davide", 0},     {31, 20, "Santoro", "Noemi", 0},
    {42, 1, "Amato", "Federico", 0},     {42, 2, "Benedetti", "Giorgia", 0}, {42, 3, "Caruso", "Pietro", 0},
    {42, 4, "Conti", "Alice", 0},        {42, 5, "Costa", "Samuele", 0},     {42, 6, "D'Angelo", "Viola", 0},
    {42, 7, "Fabbri", "Emanuele", 0},    {42, 8, "Gallo", "Rebecca", 0},     {42, 9, "Gentile", "Jacopo", 7},
    {42, 10, "Leone", "Irene", 0},       {42, 11, "Longo", "Mattia", 0},     {42, 12, "Martini", "Anna", 0},
    {42, 13, "Mazza", "Cristian", 0},    {42, 14, "Messina", "Greta", 0},    {42, 15, "Palumbo", "Nicolò", 0},
    {42, 16, "Parisi", "Carlotta", 0},   {42, 17, "Rizzi", "Filippo", 0},    {42, 18, "Sala", "Zoè", 0},
    {42, 19, "Villa", "Michele", 0},     {42, 20, "Zanetti", "Bianca", 0},
};

// The person key: number 5 of 3A is 1005, number 10 of 4B is 1110. A class other than 31 falls
// into the 1100 block, so a third class would need a block of its own.
int AnaId(const Pupil& p)
{
    return (p.iClsId == 31 ? 1000 : 1100) + p.posReg;
}

// The key of the pupil's place in this year's class, built like AnaId but from 2000 and 2100. Last
// year's places have keys from 1901, given by ThirdYearSitId.
int SitId(const Pupil& p)
{
    return (p.iClsId == 31 ? 2000 : 2100) + p.posReg;
}

const Pupil& PupilAt(int clsId, int posReg)
{
    for (const Pupil& p : kPupils)
        if (p.iClsId == clsId && p.posReg == posReg)
            return p;
    throw Exception(QStringLiteral("alunno %1 della classe %2 sconosciuto").arg(posReg).arg(clsId));
}

// ---- grading scales ---------------------------------------------------------------------------------------------

const char* const kNumberWords[] = {"Zero", "Uno", "Due", "Tre", "Quattro", "Cinque",
                                    "Sei", "Sette", "Otto", "Nove", "Dieci"};

// The tenths, with halves and quarter steps as the school writes them.
const char* const kTenths[] = {"1",  "2", "3",  "3½", "4-", "4",  "4+", "4½", "5-", "5",
                               "5+", "5½", "6-", "6",  "6+", "6½", "7-", "7",  "7+", "7½",
                               "8-", "8",  "8+", "8½", "9-", "9",  "9+", "9½", "10"};

// A grade a component can take. LevelOf finds it by the short text sDesc; suff marks a pass and
// inMed says whether the level counts in an average.
struct Level {
    int iValId;
    QString sDesc;
    QString lDesc;
    double value;
    int suff;
    int inMed;
};

// Splits a grade such as "6-" into its whole part and a suffix worth a half or a quarter. "6-"
// gives 5.75, key 1023, "Sei meno" and no pass; "7½" gives 7.5, key 1030 and "Sette e mezzo".
Level TenthLevel(const QString& text)
{
    QString digits = text;
    double step = 0;
    QString words;
    if (digits.endsWith(u'½')) {
        step = 0.5;
        words = QStringLiteral(" e mezzo");
    } else if (digits.endsWith(u'+')) {
        step = 0.25;
        words = T(" più");
    } else if (digits.endsWith(u'-')) {
        step = -0.25;
        words = QStringLiteral(" meno");
    }
    // The suffix is one character in each case, and toInt would give 0 if it were left on.
    if (step != 0)
        digits.chop(1);
    // The whole part indexes kNumberWords, so it has to lie between 0 and 10.
    const int whole = digits.toInt();
    const double value = whole + step;
    // Four steps to the unit give each quarter its own key, from 1004 for "1" to 1040 for "10".
    // Proposed relies on this formula to name the matching grade level. The pass mark is compared
    // with the exact value, so "6-" falls below it.
    return {1000 + static_cast<int>(std::lround(value * 4)), text, T(kNumberWords[whole]) + words, value,
            value >= 6 ? 1 : 0, 1};
}

Level TenthLevelOf(const char* text)
{
    return TenthLevel(T(text));
}

// These levels have numeric values but do not count in the average. Their short texts overlap with
// the competence levels: "D" is a high mark here and the lowest one there.
const std::vector<Level>& ReligionLevels()
{
    static const std::vector<Level> levels = {
        {1101, QStringLiteral("I"), QStringLiteral("Insufficiente"), 5, 0, 0},
        {1102, QStringLiteral("S"), QStringLiteral("Sufficiente"), 6, 1, 0},
        {1103, QStringLiteral("B"), QStringLiteral("Buono"), 7, 1, 0},
        {1104, QStringLiteral("D"), QStringLiteral("Distinto"), 8, 1, 0},
        {1105, QStringLiteral("O"), QStringLiteral("Ottimo"), 9, 1, 0},
    };
    return levels;
}

const std::vector<Level>& TaxonomyLevels()
{
    static const std::vector<Level> levels = {
        {1201, QStringLiteral("D"), QStringLiteral("Livello iniziale"), 1, 0, 0},
        {1202, QStringLiteral("C"), QStringLiteral("Livello base"), 2, 1, 0},
        {1203, QStringLiteral("B"), QStringLiteral("Livello intermedio"), 3, 1, 0},
        {1204, QStringLiteral("A"), QStringLiteral("Livello avanzato"), 4, 1, 0},
    };
    return levels;
}

// Scale ids other than 2 and 3 get the tenths. That list is built anew on each call, whereas the
// other two are copied from static lists.
std::vector<Level> LevelsOfScale(int iScaId)
{
    if (iScaId == 2)
        return ReligionLevels();
    if (iScaId == 3)
        return TaxonomyLevels();
    std::vector<Level> levels;
    for (const char* t : kTenths)
        levels.push_back(TenthLevelOf(t));
    return levels;
}

// Takes the component as well as the text because the same letter has different meanings on
// different scales. The text must match a listed level exactly: "2½" throws, although TenthLevel
// could compute it, since kTenths does not contain it.
Level LevelOf(int iCmpScaId, const QString& text)
{
    for (const Level& l : LevelsOfScale(ComponentById(iCmpScaId).iScaId))
        if (l.sDesc == text)
            return l;
    throw Exception(QStringLiteral("livello \"%1\" sconosciuto per la componente %2").arg(text).arg(iCmpScaId));
}

// Proposed grades: whole tenths, each mapped to the grade level of the same value.
struct ProposedLevel {
    int iValId;      // proposed level
    int iScaLivId;   // grade level
    QString text;
    QString words;
    int value;
};

// For 7 the proposed level is 1307 and the grade level 1028, the key TenthLevel computes for "7".
// The two formulas must change together. The argument has to stay within kNumberWords, 0 to 10.
ProposedLevel Proposed(int n)
{
    return {1300 + n, 1000 + 4 * n, QString::number(n), T(kNumberWords[n]), n};
}

// ---- entries ----------------------------------------------------------------------------------------------------

// Grades of 3A: Italian written and oral, mathematics written and oral, religion; one row per register number.
const int k3AGradeColumns[][2] = {{1, 201}, {1, 202}, {2, 201}, {2, 202}, {8, 205}};
// Rows follow the register and columns follow k3AGradeColumns. An empty text means no grade, as in
// the fifth row, whose pupil does not take religion. The columns of one subject must stay next to
// each other, because AddGrades restarts its keys when the subject changes.
const char* const k3AGrades[20][5] = {
    {"7", "7+", "6", "6½", "D"},   {"5½", "6-", "4½", "5", "B"},  {"8", "8½", "7½", "8", "O"},
    {"6+", "6½", "7-", "6+", "D"}, {"6", "6", "5", "5½", ""},     {"7½", "8-", "6½", "7", "B"},
    {"6-", "6", "5-", "5+", "S"},  {"9", "9-", "8+", "8½", "O"},  {"6½", "7", "6", "6-", "B"},
    {"7+", "7½", "8", "7+", "D"},  {"5", "5½", "4", "4½", "S"},   {"8-", "8", "9", "9-", "O"},
    {"6", "6+", "6½", "6", "B"},   {"7", "7-", "7", "7½", "D"},   {"6-", "5½", "5+", "6-", "S"},
    {"8+", "9", "7½", "8-", "O"},  {"6½", "6", "6+", "6½", "B"},  {"7-", "7+", "8-", "7", "D"},
    {"5+", "6-", "5½", "5", "S"},  {"9-", "8½", "9½", "9", "O"},
};

// Grades of 4B: Italian written and oral, physics oral, sport practice.
const int k4BGradeColumns[][2] = {{1, 201}, {1, 202}, {6, 202}, {7, 203}};
// Laid out like the table of 3A, with the columns of k4BGradeColumns. The empty cell in the ninth
// row belongs to the pupil exempt from sport.
const char* const k4BGrades[20][4] = {
    {"6", "6½", "7", "8"},     {"7+", "7", "6½", "7½"}, {"5½", "6-", "5", "7"},  {"6-", "6", "5½", "6½"},
    {"8", "8+", "7½", "9"},    {"7", "7½", "8", "8"},   {"6+", "6", "6", "7-"},  {"9", "8½", "9-", "8½"},
    {"6", "6+", "6½", ""},     {"7-", "7", "7", "7+"},  {"5", "5+", "4½", "6"},  {"8½", "9", "8", "8"},
    {"6½", "6", "6-", "7½"},   {"7½", "8-", "7+", "9"}, {"6", "5½", "6", "8-"},  {"7", "7+", "7½", "7"},
    {"5½", "6", "5+", "6½"},   {"8", "8", "8½", "8+"},  {"6+", "6½", "6", "7"},  {"9-", "9", "9", "9½"},
};

// Proposed grades of 3A in mathematics (written, oral): the teacher's subject.
const int k3AProposalColumns[][2] = {{2, 201}, {2, 202}};
// Whole numbers from 1 to 10, the proposed levels that WriteLevels puts into the catalogue.
const int k3AProposals[20][2] = {
    {6, 6}, {5, 5}, {8, 8}, {7, 6}, {5, 6}, {7, 7}, {5, 5}, {8, 9}, {6, 6}, {8, 7},
    {4, 4}, {9, 9}, {7, 6}, {7, 7}, {5, 6}, {8, 8}, {6, 7}, {8, 7}, {5, 5}, {9, 9},
};

// Competence levels of 3A in Italian, for the first pupils.
const char* const k3ATaxonomy[] = {"B", "C", "A", "B", "C", "A"};

// Hours of absence of 3A in Italian and mathematics (0: none recorded).
const int k3AAbsences[20][2] = {
    {2, 0}, {4, 3}, {0, 0}, {1, 2}, {6, 5}, {0, 1}, {3, 0}, {0, 0}, {2, 2}, {0, 0},
    {8, 6}, {0, 0}, {1, 0}, {0, 2}, {3, 4}, {0, 0}, {2, 1}, {0, 0}, {5, 3}, {0, 0},
};

// Helps in mathematics of 3A: register number and code.
struct Help {
    int posReg;
    const char* code;
};
const Help k3AHelps[] = {{2, "REC"}, {11, "SPO"}, {15, "REC"}};

struct Note {
    int iClsId;
    int posReg;
    int iMatId;
    QDate date;
    const char* text;
};
// Entered by class and register number; WriteEntries turns these into keys and names kTeacher as
// the author.
const Note kNotes[] = {
    {31, 6, 2, {2025, 11, 14}, "Ha recuperato l'insufficienza del primo compito: è migliorata molto."},
    {42, 3, 6, {2025, 12, 3}, "Assente alla verifica di laboratorio; la recupererà lunedì."},
};

// ---- writing packets --------------------------------------------------------------------------------------------

// One column: name, type ('i' i4, 'r' r8, 's' string with width, 'd' dateTime, 'm' text memo).
struct Column {
    const char* name;
    char type;
    int width = 0;
};

// Collects rows in memory and writes them as one dataset file. Values are matched to columns by
// position, so a row must list them in the order of the constructor's columns.
class Packet {
public:
    explicit Packet(std::vector<Column> columns) : m_columns(std::move(columns)) {}
    // The number of values is checked here, but their types are not: a swapped pair passes and is
    // converted to the column's type in Save.
    void Add(QVariantList row)
    {
        if (row.size() != static_cast<qsizetype>(m_columns.size()))
            throw Exception(QStringLiteral("riga di %1 valori per %2 colonne").arg(row.size()).arg(m_columns.size()));
        m_rows.push_back(std::move(row));
    }
    void Save(const QString& path) const
    {
        TClientDataSet ds;
        for (const Column& c : m_columns) {
            // A letter other than i, r, s or d falls through to a memo, which is how 'm' is
            // handled.
            const TFieldType type = c.type == 'i'   ? ftInteger
                                    : c.type == 'r' ? ftFloat
                                    : c.type == 's' ? ftString
                                    : c.type == 'd' ? ftDateTime
                                                    : ftMemo;
            // The width applies to strings; the other types are given 0. The definitions have to
            // be complete before CreateDataSet builds the fields from them.
            ds.FieldDefs().Add(QString::fromLatin1(c.name), type, c.type == 's' ? c.width : 0);
        }
        ds.CreateDataSet();
        for (const QVariantList& row : m_rows) {
            ds.Append();
            for (int i = 0; i < ds.FieldCount(); ++i) {
                const QVariant& v = row.at(i);
                // An invalid variant, as Null() makes it, leaves the field unset. An empty QString
                // is a valid variant, so it is written as an empty text instead.
                if (!v.isValid())
                    continue;  // Null: the attribute is left out
                TField* f = ds.Field(i);
                switch (m_columns[static_cast<size_t>(i)].type) {
                case 'i': f->SetAsInteger(v.toInt()); break;
                case 'r': f->SetAsFloat(v.toDouble()); break;
                // Date columns expect a QDate in the row, and the stored value has no time of day.
                case 'd': {
                    const QDate d = v.toDate();
                    f->SetAsDateTime(EncodeDate(d.year(), d.month(), d.day()));
                    break;
                }
                // Strings and memos are both written as text.
                default: f->SetAsString(v.toString()); break;
                }
            }
            ds.Post();
        }
        ds.SaveToFile(path);
    }

private:
    std::vector<Column> m_columns;
    std::vector<QVariantList> m_rows;
};

QVariant Null()
{
    return {};
}

// The columns that describe a subject component, as ClsMat.xml and AluMat.xml carry them.
QVariantList SubjectComponentValues(int clsId, int matId, int cmpId)
{
    const Subject& s = SubjectById(matId);
    const Component& c = ComponentById(cmpId);
    // The order of these thirteen values is fixed by two column lists: WritePupils uses them as
    // the start of a row, while WriteSubjects slips the subject's order in after the first. A
    // change here needs the same change in both lists.
    return {ClsSesMatId(clsId, matId), s.iMatId, T(s.lDesc), T(s.sDesc), T(s.codUser), T(s.codMin),
            c.iCmpScaId, c.iScaId, c.tass, c.inMedia, T(c.lDesc), T(c.sDesc), ScaleName(c.iScaId)};
}

// The flag of the whole subject, separate from the component's inMedia: Italian counts here
// although its competence component does not.
int InMedia(int matId)
{
    return matId == kReligion ? 0 : 1;
}

// The term a package is for: the teacher's first term, or the final term of the sibling modes with every kind of
// entry enabled.
struct Term {
    int iSesId;
    const char* sSesDesc;
    const char* sSesNote;
    int iSfiId;
    const char* sSfiLDesc;
    const char* sSfiSDesc;
    // When set, WriteSessions writes 1 instead of 0 in the last three entry columns.
    bool every;
};
const Term kFirstTerm{1, "Primo quadrimestre", "Scrutinio di fine quadrimestre", 1, "Valutazione intermedia", "INT",
                      false};
const Term kFinalTerm{2, "Secondo quadrimestre", "Scrutinio finale", 2, "Valutazione finale", "FIN", true};

// Writes one row per class. The session and pairing keys are the same for both terms, so the rows
// of the other files stay linked when WriteSiblingFiles writes this file again for the final term.
void WriteSessions(const QString& dir, const Term& term)
{
    Packet p({{"iClsSesId", 'i'},     {"iAnsSesDwgId", 'i'}, {"iClsId", 'i'},     {"sClsDesc", 's', 40},
              {"iSesId", 'i'},        {"sSesDesc", 's', 60}, {"sSesNote", 's', 200}, {"iSfiId", 'i'},
              {"sSfiLDesc", 's', 60}, {"sSfiSDesc", 's', 10}, {"iAnsId", 'i'},     {"sAnnoScol", 's', 9},
              {"iAcsId", 'i'},        {"iAcsAnnoCorso", 'i'}, {"iClsSesVot", 'i'}, {"iClsSesVtp", 'i'},
              {"iClsSesTas", 'i'},    {"iClsSesAss", 'i'},   {"iClsSesAiu", 'i'}, {"iClsSesNot", 'i'},
              {"iClsSesDeb", 'i'},    {"iClsSesEsi", 'i'},   {"iClsSesCre", 'i'}, {"iClsSesGdz", 'i'}});
    for (const ClassInfo& c : kClasses) {
        const int more = term.every ? 1 : 0;
        p.Add({c.iClsSesId, kSessionDwg, c.iClsId, T(c.sClsDesc), term.iSesId, T(term.sSesDesc), T(term.sSesNote),
               term.iSfiId, T(term.sSfiLDesc), T(term.sSfiSDesc), kYear, QStringLiteral("2025/2026"), c.annoCorso,
               c.annoCorso, 1, 1, 1, 1, 1, 1, 1, more, more, more});
    }
    p.Save(dir + QStringLiteral("ClsSes.xml"));
}

// Fills three linked files in one pass: MatCls and MatRmaPst get a row per class subject, ClsMat a
// row per component of it. Italian in 3A has three components, so it gives one row in MatCls and
// three in ClsMat, all with key 3011.
void WriteSubjects(const QString& dir)
{
    Packet matCls({{"iClsSesMatId", 'i'}, {"sMatLDesc", 's', 80}, {"sMatSDesc", 's', 10},
                   {"sMatCodUser", 's', 10}, {"sMatCodMin", 's', 10}, {"iClsId", 'i'}});
    Packet clsMat({{"iClsSesMatId", 'i'}, {"iMatRmaPstOrdine", 'i'}, {"iMatId", 'i'},      {"sMatLDesc", 's', 80},
                   {"sMatSDesc", 's', 10}, {"sMatCodUser", 's', 10},    {"sMatCodMin", 's', 10}, {"iCmpScaId", 'i'},
                   {"iScaId", 'i'},        {"iCmpScaTass", 'i'},        {"iCmpScaInMedia", 'i'}, {"sCmpLDesc", 's', 40},
                   {"sCmpSDesc", 's', 10}, {"sScaDesc", 's', 40},       {"iAnsSesDwgId", 'i'},   {"iClsId", 'i'},
                   {"iClsSesId", 'i'},     {"iMatRmaId", 'i'},          {"iMatInMedia", 'i'}});
    Packet matRmaPst({{"iMatRmaPstInMedia", 'i'}, {"iMatRmaId", 'i'}, {"iPstId", 'i'}});
    for (const ClassSubject& cs : kClassSubjects) {
        const ClassInfo& cls = ClassById(cs.iClsId);
        const Subject& s = SubjectById(cs.iMatId);
        matCls.Add({ClsSesMatId(cs.iClsId, cs.iMatId), T(s.lDesc), T(s.sDesc), T(s.codUser), T(s.codMin),
                    cs.iClsId});
        for (int cmp : cs.components) {
            const QVariantList v = SubjectComponentValues(cs.iClsId, cs.iMatId, cmp);
            // The order column comes second in ClsMat, so the row is put together from the first
            // value, the order and then the remaining twelve. The oral component of mathematics in
            // 3A starts with 3012, 2, 2.
            QVariantList row{v[0], Order(cs)};
            row.append(v.mid(1));
            row.append({kSessionDwg, cs.iClsId, cls.iClsSesId, MatRmaId(cs.iClsId, cs.iMatId), InMedia(cs.iMatId)});
            clsMat.Add(row);
        }
        matRmaPst.Add({InMedia(cs.iMatId), MatRmaId(cs.iClsId, cs.iMatId), cls.iPstId});
    }
    matCls.Save(dir + QStringLiteral("MatCls.xml"));
    clsMat.Save(dir + QStringLiteral("ClsMat.xml"));
    matRmaPst.Save(dir + QStringLiteral("MatRmaPst.xml"));
}

// Writes the register of both classes, and for each pupil a row per component of the subjects
// taken. A pupil of 3A has eleven such rows; number 5, without religion, has ten.
void WritePupils(const QString& dir)
{
    Packet clsAlu({{"iSitPosReg", 'i'}, {"sAnaCognome", 's', 40}, {"sAnaNome", 's', 40}, {"iAnaId", 'i'},
                   {"iSitId", 'i'},     {"iPstId", 'i'},          {"iClsId", 'i'}});
    Packet aluMat({{"iClsSesMatId", 'i'}, {"iMatId", 'i'},         {"sMatLDesc", 's', 80},  {"sMatSDesc", 's', 10},
                   {"sMatCodUser", 's', 10}, {"sMatCodMin", 's', 10}, {"iCmpScaId", 'i'},     {"iScaId", 'i'},
                   {"iCmpScaTass", 'i'},  {"iCmpScaInMedia", 'i'}, {"sCmpLDesc", 's', 40}, {"sCmpSDesc", 's', 10},
                   {"sScaDesc", 's', 40}, {"iSitId", 'i'},         {"iClsSesId", 'i'},     {"iAnaId", 'i'},
                   {"iAnsId", 'i'},       {"iClsId", 'i'},         {"iMatRmaId", 'i'},     {"iMatInMedia", 'i'}});
    for (const Pupil& p : kPupils) {
        const ClassInfo& cls = ClassById(p.iClsId);
        clsAlu.Add({p.posReg, T(p.surname), T(p.name), AnaId(p), SitId(p), cls.iPstId, p.iClsId});
        for (const ClassSubject& cs : kClassSubjects) {
            // Subject ids start at 1, so an exemption of 0 never matches and nothing is skipped
            // for that pupil.
            if (cs.iClsId != p.iClsId || cs.iMatId == p.exempt)
                continue;
            for (int cmp : cs.components) {
                QVariantList row = SubjectComponentValues(cs.iClsId, cs.iMatId, cmp);
                row.append({SitId(p), cls.iClsSesId, AnaId(p), kYear, p.iClsId, MatRmaId(cs.iClsId, cs.iMatId),
                            InMedia(cs.iMatId)});
                aluMat.Add(row);
            }
        }
    }
    clsAlu.Save(dir + QStringLiteral("ClsAlu.xml"));
    aluMat.Save(dir + QStringLiteral("AluMat.xml"));
}

// The list of years does not depend on the term; the class list carries the term's name. Writing
// it a second time therefore changes ClsDwg.xml alone.
void WriteYearsAndClasses(const QString& dir, const Term& term)
{
    Packet ans({{"iAnsId", 'i'}, {"sAnnoScol", 's', 9}, {"dAnsNorvaInizio", 'd'}, {"dAnsNorvaFine", 'd'}});
    ans.Add({kLastYear, QStringLiteral("2024/2025"), kLastYearStart, kLastYearEnd});
    ans.Add({kYear, QStringLiteral("2025/2026"), kYearStart, kYearEnd});
    ans.Save(dir + QStringLiteral("Ans.xml"));

    Packet dwg({{"iDwgId", 'i'},   {"sDwgDesc", 's', 100},   {"sDwgComune", 's', 60}, {"iClsId", 'i'},
                {"sClsDesc", 's', 40}, {"iAnsSesDwgId", 'i'}, {"sAnnoScol", 's', 9},   {"sSesDesc", 's', 60}});
    for (const ClassInfo& c : kClasses)
        dwg.Add({1, T("Istituto d'Istruzione Superiore di Montecorvo"), QStringLiteral("Montecorvo"), c.iClsId,
                 T(c.sClsDesc), kSessionDwg, QStringLiteral("2025/2026"), T(term.sSesDesc)});
    dwg.Save(dir + QStringLiteral("ClsDwg.xml"));
}

// Writes the catalogue of grades that the entries refer to. A level is repeated for each component
// that uses its scale, so "7" appears with key 1028 under 201, 202 and 203; a level is identified
// by component and key together.
void WriteLevels(const QString& dir)
{
    Packet votTas({{"iCmpScaId", 'i'},     {"iCmpScaTass", 'i'}, {"iValId", 'i'},  {"sValSDesc", 's', 100},
                   {"sValLDesc", 's', 250}, {"iValDato", 'r'},   {"bValSuff", 'i'}, {"bValInMed", 'i'}});
    Packet vtp({{"iCmpScaId", 'i'},     {"iValId", 'i'},         {"iScaLivId", 'i'},     {"sValSDesc", 's', 100},
                {"sValLDesc", 's', 250}, {"sLivSDesc", 's', 100}, {"sLivLDesc", 's', 250}, {"bValSuff", 'i'},
                {"iValDato", 'r'},      {"bValInMed", 'i'}});
    for (const Component& c : kComponents) {
        for (const Level& l : LevelsOfScale(c.iScaId))
            votTas.Add({c.iCmpScaId, c.tass, l.iValId, l.sDesc, l.lDesc, l.value, l.suff, l.inMed});
        // Proposed grades exist on the scale of tenths, so religion and competences add no rows to
        // LivVtp.xml.
        if (c.iScaId != 1)
            continue;
        // Starts at 1 because the tenths have no zero, so each proposed level finds its grade
        // level in the list: 1 maps to 1004 and 10 to 1040.
        for (int n = 1; n <= 10; ++n) {
            const ProposedLevel p = Proposed(n);
            // The text and words go in twice, once for the proposed level and once for the grade
            // level of the same value.
            vtp.Add({c.iCmpScaId, p.iValId, p.iScaLivId, p.text, p.words, p.text, p.words, n >= 6 ? 1 : 0,
                     double(p.value), 1});
        }
    }
    votTas.Save(dir + QStringLiteral("LivVot_Tas.xml"));
    vtp.Save(dir + QStringLiteral("LivVtp.xml"));
}

// One layout serves ClsVot, ClsVtp and ClsTas, so a column added here needs a value in the rows of
// all three.
std::vector<Column> GradeColumns()
{
    // The office's exports spell the key iPKId; the program matches column names without regard to case.
    return {{"iPKId", 'i'},        {"iSitId", 'i'},    {"iValId", 'i'},      {"iClsId", 'i'},
            {"sValSDesc", 's', 100}, {"sValLDesc", 's', 250}, {"bValSuff", 'i'}, {"iValDato", 'r'},
            {"bValInMed", 'i'},    {"iClsSesMatId", 'i'}, {"iCmpScaId", 'i'}, {"iClsSesId", 'i'},
            {"dInsert", 'd'},      {"dStart", 'd'},    {"dEnd", 'd'}};
}

// The layout of absences and helps. It has no component and no average columns, since these
// entries belong to the subject as a whole.
std::vector<Column> HourColumns()
{
    return {{"iPKId", 'i'},        {"iSitId", 'i'},      {"iValId", 'i'},   {"iClsId", 'i'},
            {"sValSDesc", 's', 100}, {"sValLDesc", 's', 250}, {"iClsSesMatId", 'i'}, {"iClsSesId", 'i'},
            {"dInsert", 'd'},      {"dStart", 'd'},      {"dEnd", 'd'}};
}

// Rows as the subject window saves them: per subject, column by column, pupils top to bottom, keys from 1.
template <size_t N>
void AddGrades(Packet& p, int clsId, const int (&columns)[N][2], const char* const (*grades)[N])
{
    const ClassInfo& cls = ClassById(clsId);
    // No subject has this id, so the first column starts a new run of keys.
    int lastSubject = -1;
    int key = 0;
    for (size_t c = 0; c < N; ++c) {
        const int matId = columns[c][0];
        const int cmpId = columns[c][1];
        // Keys restart for each subject of a class. In 3A, written Italian takes 1 to 20, oral
        // Italian 21 to 40, and written mathematics starts again at 1. A key is therefore unique
        // together with the class subject, not within the file.
        if (matId != lastSubject) {
            lastSubject = matId;
            key = 1;
        }
        // The tables arrive as pointers without a row count, so each must have twenty rows.
        for (int r = 0; r < 20; ++r) {
            const QString text = T(grades[r][c]);
            // An empty cell uses up no key: in religion of 3A, number 4 has key 4 and number 6 has
            // key 5. The check also has to come before LevelOf, which throws on an empty text.
            if (text.isEmpty())
                continue;
            const Pupil& pupil = PupilAt(clsId, r + 1);
            const Level l = LevelOf(cmpId, text);
            p.Add({key++, SitId(pupil), l.iValId, clsId, l.sDesc, l.lDesc, l.suff, l.value, l.inMed,
                   ClsSesMatId(clsId, matId), cmpId, cls.iClsSesId, kYearStart, kYearStart, kYearEnd});
        }
    }
}

// Writes six files, one for each kind of entry. Grades and notes cover both classes; proposals,
// competences, absences and helps are those of 3A.
void WriteEntries(const QString& dir)
{
    const int cls3A = 31;
    const ClassInfo& a = ClassById(cls3A);

    Packet vot(GradeColumns());
    AddGrades(vot, 31, k3AGradeColumns, k3AGrades);
    AddGrades(vot, 42, k4BGradeColumns, k4BGrades);
    vot.Save(dir + QStringLiteral("ClsVot.xml"));

    Packet vtp(GradeColumns());
    // Both columns belong to mathematics, so the numbering runs on from 1 to 40 without a restart.
    int key = 1;
    for (int c = 0; c < 2; ++c) {
        const int matId = k3AProposalColumns[c][0];
        const int cmpId = k3AProposalColumns[c][1];
        for (int r = 0; r < 20; ++r) {
            const ProposedLevel pl = Proposed(k3AProposals[r][c]);
            // The value key is the proposed level's, 1306 for a 6, and not the grade level's 1024.
            vtp.Add({key++, SitId(PupilAt(cls3A, r + 1)), pl.iValId, cls3A, pl.text, pl.words, pl.value >= 6 ? 1 : 0,
                     double(pl.value), 1, ClsSesMatId(cls3A, matId), cmpId, a.iClsSesId, kYearStart, kYearStart,
                     kYearEnd});
        }
    }
    vtp.Save(dir + QStringLiteral("ClsVtp.xml"));

    Packet tas(GradeColumns());
    key = 1;
    // The list is shorter than the class, so its own length sets the limit and the pupils after
    // the sixth get no row.
    for (int r = 0; r < int(std::size(k3ATaxonomy)); ++r) {
        const Level l = LevelOf(204, T(k3ATaxonomy[r]));
        tas.Add({key++, SitId(PupilAt(cls3A, r + 1)), l.iValId, cls3A, l.sDesc, l.lDesc, l.suff, l.value, l.inMed,
                 ClsSesMatId(cls3A, 1), 204, a.iClsSesId, kYearStart, kYearStart, kYearEnd});
    }
    tas.Save(dir + QStringLiteral("ClsTas.xml"));

    Packet ass(HourColumns());
    // Must name the subjects in the order of the columns of k3AAbsences.
    const int absenceSubjects[] = {1, 2};
    for (int c = 0; c < 2; ++c) {
        key = 1;
        for (int r = 0; r < 20; ++r) {
            const int hours = k3AAbsences[r][c];
            // Zero hours give no row and use no key, and the numbering restarts for the second
            // subject.
            if (hours == 0)
                continue;
            // The hours stand in the value key as a number and in both description columns as
            // text.
            ass.Add({key++, SitId(PupilAt(cls3A, r + 1)), hours, cls3A, QString::number(hours),
                     QString::number(hours), ClsSesMatId(cls3A, absenceSubjects[c]), a.iClsSesId, kYearStart,
                     kYearStart, kYearEnd});
        }
    }
    ass.Save(dir + QStringLiteral("ClsAss.xml"));

    Packet aiu(HourColumns());
    key = 1;
    // A help has no numeric value, so the value key is 0 and the code fills both descriptions.
    for (const Help& h : k3AHelps)
        aiu.Add({key++, SitId(PupilAt(cls3A, h.posReg)), 0, cls3A, T(h.code), T(h.code), ClsSesMatId(cls3A, 2),
                 a.iClsSesId, kYearStart, kYearStart, kYearEnd});
    aiu.Save(dir + QStringLiteral("ClsAiu.xml"));

    Packet notes({{"iNotId", 'i'}, {"iSitId", 'i'},  {"iClsSesMatId", 'i'}, {"iClsId", 'i'},
                  {"bNotNota", 'm'}, {"dNotData", 'd'}, {"iAnaId", 'i'},      {"sDocNome", 's', 80},
                  {"iClsSesId", 'i'}, {"dInsert", 'd'}, {"dStart", 'd'},      {"dEnd", 'd'}});
    key = 1;
    // The numbering runs across the classes, so the two notes get keys 1 and 2.
    for (const Note& n : kNotes)
        notes.Add({key++, SitId(PupilAt(n.iClsId, n.posReg)), ClsSesMatId(n.iClsId, n.iMatId), n.iClsId, T(n.text),
                   n.date, kTeacher, TeacherName(kTeacher), ClassById(n.iClsId).iClsSesId, kYearStart, kYearStart,
                   kYearEnd});
    notes.Save(dir + QStringLiteral("ClsNot.xml"));
}

// A row of MVotDeb.xml or MVtpDeb.xml: pupil, year, subject, value.
struct AverageRow {
    int iAnaId, iAnsId, iMatId;
    // Grades are written as whole numbers and proposals as reals, so a fraction given in a grade
    // row would be cut off.
    double value;
};

// The debts of the package; `more` adds debts after them, `grades` and `proposals` rows of the averages.
void WriteDebts(const QString& dir, const std::vector<QVariantList>& more = {},
                const std::vector<AverageRow>& grades = {}, const std::vector<AverageRow>& proposals = {})
{
    // The columns in the order of the office's debts export.
    Packet deb({{"iDebId", 'i'},       {"iMatId", 'i'},          {"sMatSDesc", 's', 10},  {"sMatLDesc", 's', 80},
                {"sMatCodUser", 's', 10}, {"iDesSufficiente", 'i'}, {"dDebAttr", 'd'},     {"dDebVer", 'd'},
                {"iDesDedId", 'i'},    {"sDedLDesc", 's', 80},   {"sDedSDesc", 's', 10},  {"iDtpDtdId", 'i'},
                {"sDtdLDesc", 's', 80}, {"sDtdSDesc", 's', 10},   {"iAnaId_Attr", 'i'},    {"sDocAttr", 's', 80},
                {"sDocVer", 's', 80},  {"iAnaId_Ver", 'i'},      {"bDebNota", 'm'},       {"dInsert", 'd'},
                {"dStart", 'd'},       {"dEnd", 'd'},            {"iClsId", 'i'},         {"iAnaId", 'i'},
                {"iAnsId", 'i'},       {"iSitId", 'i'}});
    // Last year's debt in mathematics of a pupil now in 4B, not yet checked.
    const Pupil& pupil = PupilAt(42, 4);
    const Subject& math = SubjectById(2);
    // An unchecked debt has no check date, outcome 0, empty outcome texts and no checking teacher.
    // Its situation, 1904, is what ThirdYearSitId gives for register number 4.
    deb.Add({1, math.iMatId, T(math.sDesc), T(math.lDesc), T(math.codUser), 0, QDate(2025, 6, 12), Null(), 0,
             QString(), QString(), 1, QStringLiteral("Carenza formativa"), QStringLiteral("CF"), kTeacher,
             TeacherName(kTeacher), QString(), 0,
             T("Ripassare equazioni e disequazioni di secondo grado; verifica entro settembre."), kLastYearStart,
             kLastYearStart, kLastYearEnd, 42, AnaId(pupil), kLastYear, 1904});
    // A 3A pupil with two debts: last year's in mathematics, checked and recovered, with a note of two lines;
    // this year's in English from the first term, not checked yet.
    const Pupil& twice = PupilAt(31, 2);
    const Subject& english = SubjectById(3);
    deb.Add({2, english.iMatId, T(english.sDesc), T(english.lDesc), T(english.codUser), 0, QDate(2025, 12, 19),
             Null(), 0, QString(), QString(), 2, QStringLiteral("Lacune lievi"), QStringLiteral("LL"), 5003,
             TeacherName(5003), QString(), 0, QString(), kYearStart, kYearStart, kYearEnd, 31, AnaId(twice), kYear,
             SitId(twice)});
    // A checked debt fills what the open ones leave empty: the pass flag, the date, the outcome
    // and the teacher who checked. Its outcome 1 and type 1 refer to the first rows of DebEsi.xml
    // and DebTip.xml, and the texts repeated here have to agree with those rows.
    deb.Add({3, math.iMatId, T(math.sDesc), T(math.lDesc), T(math.codUser), 1, QDate(2025, 6, 11),
             QDate(2025, 9, 4), 1, QStringLiteral("Recuperato"), QStringLiteral("REC"), 1,
             QStringLiteral("Carenza formativa"), QStringLiteral("CF"), kTeacher, TeacherName(kTeacher),
             TeacherName(kTeacher), kTeacher,
             T("Verifica scritta di settembre superata con 6½.\r\nConsolidare il calcolo letterale nel primo mese."),
             kLastYearStart, kLastYearStart, kLastYearEnd, 21, AnaId(twice), kLastYear, 1802});
    // The extra rows must use this function's 26-column layout. Keys 1 to 3 are taken above, so
    // they have to bring other keys.
    for (const QVariantList& row : more)
        deb.Add(row);
    deb.Save(dir + QStringLiteral("ClsDeb.xml"));

    Packet tip({{"iDtpDtdId", 'i'}, {"sDtdLDesc", 's', 80}, {"sDtdSDesc", 's', 10}, {"sDtpLDescNorva", 's', 80},
                {"sDtpSDescNorva", 's', 10}});
    // The ids are those the debts carry in iDtpDtdId. Info.ini names type 1 in its own iDtpDtdId
    // entry, so that row has to stay.
    tip.Add({1, QStringLiteral("Carenza formativa"), QStringLiteral("CF"), QStringLiteral("Debito formativo"),
             QStringLiteral("DF")});
    tip.Add({2, QStringLiteral("Lacune lievi"), QStringLiteral("LL"), QStringLiteral("Debito formativo"),
             QStringLiteral("DF")});
    tip.Add({3, QStringLiteral("Studio individuale"), QStringLiteral("SI"), QStringLiteral("Indicazione di studio"),
             QStringLiteral("IS")});
    tip.Save(dir + QStringLiteral("DebTip.xml"));

    Packet esi({{"iDesDedId", 'i'}, {"sDedLDesc", 's', 80}, {"sDedSDesc", 's', 10}, {"sDesLDescNorva", 's', 80},
                {"sDesSDescNorva", 's', 10}});
    // The ids are those the debts carry in iDesDedId. An open debt has 0 there, which has no row
    // in this list.
    esi.Add({1, QStringLiteral("Recuperato"), QStringLiteral("REC"), QStringLiteral("Debito saldato"),
             QStringLiteral("SAL")});
    esi.Add({2, QStringLiteral("Recuperato in parte"), QStringLiteral("RIP"), QStringLiteral("Debito non saldato"),
             QStringLiteral("NSA")});
    esi.Add({3, QStringLiteral("Non recuperato"), QStringLiteral("NRE"), QStringLiteral("Debito non saldato"),
             QStringLiteral("NSA")});
    esi.Save(dir + QStringLiteral("DebEsi.xml"));

    // One row per single grade, three for the pupil whose debt of last year is still open. The
    // integer column is why the values are cast below, while the proposals file keeps halves such
    // as 4.5.
    Packet mvot({{"iAnaId", 'i'}, {"iAnsId", 'i'}, {"iMatId", 'i'}, {"iScaLivValore", 'i'}});
    for (int v : {5, 4, 5})
        mvot.Add({AnaId(pupil), kLastYear, math.iMatId, v});
    for (const AverageRow& r : grades)
        mvot.Add({r.iAnaId, r.iAnsId, r.iMatId, int(r.value)});
    mvot.Save(dir + QStringLiteral("MVotDeb.xml"));
    Packet mvtp({{"iAnaId", 'i'}, {"iAnsId", 'i'}, {"iMatId", 'i'}, {"fPrpScaLivValore", 'r'}});
    for (double v : {5.0, 4.5})
        mvtp.Add({AnaId(pupil), kLastYear, math.iMatId, v});
    for (const AverageRow& r : proposals)
        mvtp.Add({r.iAnaId, r.iAnsId, r.iMatId, r.value});
    mvtp.Save(dir + QStringLiteral("MVtpDeb.xml"));
}

// Who teaches what in each class (class, subject, teacher); `more` adds assignments after them.
void WriteTeachers(const QString& dir, const std::vector<std::array<int, 3>>& more = {})
{
    std::vector<std::array<int, 3>> assignments = {
        {31, 1, 5001}, {31, 2, 5002}, {31, 3, 5003}, {31, 4, 5001}, {31, 5, 5004}, {31, 8, 5005},
        {42, 1, 5001}, {42, 2, 5002}, {42, 3, 5006}, {42, 6, 5002}, {42, 7, 5007}, {42, 8, 5005},
    };
    assignments.insert(assignments.end(), more.begin(), more.end());
    Packet cls({{"iAnaId", 'i'}, {"sDocNome", 's', 80}, {"iClsId", 'i'}, {"iMatId", 'i'}});
    // The assignments are held as class, subject, teacher, but the file wants the teacher first,
    // hence the order of the indexes.
    for (const auto& a : assignments)
        cls.Add({a[2], TeacherName(a[2]), a[0], a[1]});
    cls.Save(dir + QStringLiteral("DocCls.xml"));

    Packet ist({{"iAnaId", 'i'}, {"sDocNome", 's', 80}});
    std::vector<Teacher> sorted(std::begin(kTeachers), std::end(kTeachers));
    // The copy is sorted by name without regard to case, as the table itself is in id order: 5006
    // comes before 5005 in the file. Teachers without an assignment are listed here too, though
    // DocCls.xml has no row for them.
    std::sort(sorted.begin(), sorted.end(), [](const Teacher& x, const Teacher& y) {
        return T(x.sDocNome).compare(T(y.sDocNome), Qt::CaseInsensitive) < 0;
    });
    for (const Teacher& t : sorted)
        ist.Add({t.iAnaId, T(t.sDocNome)});
    ist.Save(dir + QStringLiteral("DocIst.xml"));
}

// Writes the settings as text with CRLF line ends in the Windows-1252 encoding. The year and the
// term are fixed words here and must be kept in step with the tables; the teacher comes from
// kTeacher.
void WriteInfo(const QString& dir)
{
    const QString text = QStringLiteral("[Docente]\r\n"
                                        "Id=%1\r\n"
                                        "Nome=%2\r\n"
                                        "Anno=2025/2026\r\n"
                                        "Sessione=Primo quadrimestre\r\n"
                                        "\r\n"
                                        "[ExpDoc]\r\n"
                                        "Vot=1\r\nVtp=1\r\nTas=1\r\nAss=1\r\nAiu=1\r\nNot=1\r\nDeb=1\r\n"
                                        "\r\n"
                                        "[DebDef]\r\n"
                                        "iDtpDtdId=1\r\n")
                             .arg(kTeacher)
                             .arg(TeacherName(kTeacher));
    QString error;
    if (!Files::AtomicWrite(dir + QStringLiteral("Info.ini"), Win1252::Encode(text), &error))
        throw Exception(error);
}


// ---- the sibling modes' school: credits -------------------------------------------------------------------------

// Last year's third year, where the 4B pupils were (3B of 2024/2025); the last 4B pupil came from another school
// and has no situation there.
constexpr int kClass3B = 32;
// The table of third-year grades has rows for register numbers 1 to 19, so loops over last year
// must stop before this one.
constexpr int kFromElsewhere = 20;

// The key of a 4B pupil's place in last year's class: register number 4 gives 1904. The range 1901
// to 1919 does not meet this year's keys, which start at 2001.
int ThirdYearSitId(int posReg)
{
    return 1900 + posReg;
}

// Final grades of the third year of the 4B pupils, by register number; averages 6.00, 6.50 and 10.00 first.
const int k3BFinalGrades[19][8] = {
    {6, 6, 6, 6, 6, 6, 6, 6},  {6, 7, 6, 7, 6, 7, 6, 7},         {10, 10, 10, 10, 10, 10, 10, 10},
    {6, 7, 6, 6, 7, 6, 6, 6},  {6, 6, 7, 6, 6, 7, 6, 6},         {7, 8, 7, 8, 7, 8, 7, 8},
    {8, 8, 9, 8, 8, 9, 8, 8},  {9, 9, 9, 10, 9, 9, 10, 9},       {7, 7, 7, 7, 7, 7, 7, 7},
    {6, 7, 7, 6, 7, 7, 6, 7},  {5, 6, 6, 6, 6, 6, 6, 6},         {8, 9, 8, 9, 8, 9, 8, 9},
    {7, 6, 7, 6, 7, 6, 7, 7},  {8, 7, 8, 7, 8, 7, 8, 8},         {6, 6, 6, 7, 6, 6, 6, 6},
    {7, 8, 8, 7, 8, 8, 7, 8},  {6, 6, 7, 7, 6, 6, 7, 7},         {9, 8, 9, 8, 9, 8, 9, 8},
    {6, 7, 7, 7, 6, 7, 7, 7},
};

// Credit bands by course year: bounds of the average, bounds of the credit.
struct Band {
    int iBndId;
    int iAcsId;
    const char* sBndDesc;
    int medMin, medMax, creMin, creMax;
};
// WriteCredits looks up its stored credits among the bands of course year 3. A band whose two
// average bounds are equal stands for that exact average, and BandOf tries those first.
const Band kBands[] = {
    {1, 3, "M = 6", 6, 6, 7, 8},         {2, 3, "6 < M <= 7", 6, 7, 8, 9},   {3, 3, "7 < M <= 8", 7, 8, 9, 10},
    {4, 3, "8 < M <= 9", 8, 9, 10, 11},  {5, 3, "9 < M <= 10", 9, 10, 11, 12},
    {6, 4, "M = 6", 6, 6, 8, 9},         {7, 4, "6 < M <= 7", 6, 7, 9, 10},  {8, 4, "7 < M <= 8", 7, 8, 10, 11},
    {9, 4, "8 < M <= 9", 8, 9, 11, 12},  {10, 4, "9 < M <= 10", 9, 10, 12, 13},
    {11, 5, "M < 6", 5, 6, 7, 8},        {12, 5, "M = 6", 6, 6, 9, 10},      {13, 5, "6 < M <= 7", 6, 7, 10, 11},
    {14, 5, "7 < M <= 8", 7, 8, 11, 12}, {15, 5, "8 < M <= 9", 8, 9, 13, 14}, {16, 5, "9 < M <= 10", 9, 10, 14, 15},
};

QString Range(int min, int max)
{
    return QStringLiteral("%1-%2").arg(min).arg(max);
}

// The band the office gave an average: both bounds equal to a whole average, else the one it lies in.
const Band* BandOf(int acsId, double average)
{
    // The average is cut to its whole part. 6.00 is whole and finds band 1, whose bounds are both
    // 6; 6.50 gives 6 but is not whole, so the second loop finds band 2, from 6 up to but not
    // including 7.
    const int key = static_cast<int>(average);
    const bool whole = average == key;
    for (const Band& b : kBands)
        if (b.iAcsId == acsId && whole && b.medMin == key && b.medMax == key)
            return &b;
    for (const Band& b : kBands)
        if (b.iAcsId == acsId && b.medMin <= key && key < b.medMax)
            return &b;
    // The caller has to expect null when no band of the course year holds the average.
    // WriteCredits then writes 0 and empty texts.
    return nullptr;
}

struct Item {
    int id;
    const char* lDesc;
    const char* sDesc;
    int weight;
};
const Item kSchoolItems[] = {
    {1, "Assiduità nella frequenza", "Freq.", 1},
    {2, "Interesse e impegno nel dialogo educativo", "Imp.", 1},
    {3, "Partecipazione alle attività complementari e integrative", "Att.", 1},
};
const Item kFormativeItems[] = {
    {1, "Attività sportiva agonistica", "Sport", 1},
    {2, "Certificazione linguistica", "Lingue", 1},
    {3, "Volontariato", "Vol.", 1},
    {4, "Studi musicali", "Mus.", 1},
};

// Writes the single grades from which averages are made, for both years and without subject or
// component: 8 rows for each of the 19 pupils of last year, then this year's grades from the
// tables that ClsVot.xml also uses.
void WriteFinalGrades(const QString& dir)
{
    Packet med({{"iSitId", 'i'}, {"iAnsId", 'i'}, {"iScaLivValore", 'r'}});
    for (int pos = 1; pos <= 19; ++pos)
        for (int v : k3BFinalGrades[pos - 1])
            med.Add({ThirdYearSitId(pos), kLastYear, double(v)});
    // This year's grades that count in the average (the components and levels that do).
    const auto add = [&](int clsId, int pos, int cmpId, const char* text) {
        // The empty text is tested first because LevelOf would throw on it. Religion is dropped
        // here by its component, so its values from 5 to 9 do not reach the averages.
        if (*text == '\0' || !ComponentById(cmpId).inMedia)
            return;
        const Level l = LevelOf(cmpId, T(text));
        if (l.inMed)
            med.Add({SitId(PupilAt(clsId, pos)), kYear, l.value});
    };
    for (int r = 0; r < 20; ++r) {
        for (size_t c = 0; c < std::size(k3AGradeColumns); ++c)
            add(31, r + 1, k3AGradeColumns[c][1], k3AGrades[r][c]);
        for (size_t c = 0; c < std::size(k4BGradeColumns); ++c)
            add(42, r + 1, k4BGradeColumns[c][1], k4BGrades[r][c]);
    }
    med.Save(dir + QStringLiteral("AluMed.xml"));
}

// Writes the catalogues of bands, commendations and credit items first, then the credits, then the
// links between credits and items. The ids used in the later files have to exist in the earlier
// ones.
void WriteCredits(const QString& dir)
{
    Packet bnd({{"iBndId", 'i'},    {"iAcsId", 'i'},     {"sAcsLDesc", 's', 40}, {"sBndDesc", 's', 40},
                {"iBndMedMin", 'i'}, {"iBndMedMax", 'i'}, {"iBndCreMin", 'i'},    {"iBndCreMax", 'i'},
                {"sBndMed", 's', 10}, {"sBndCre", 's', 10}, {"dDelete", 'd'},      {"iLocked", 'i'}});
    // The texts of both ranges are made from the same bounds as the numbers, so "6-7" and the
    // values 6 and 7 cannot differ. The deletion date stays unset.
    for (const Band& b : kBands)
        bnd.Add({b.iBndId, b.iAcsId, QStringLiteral("%1 Anno").arg(b.iAcsId), T(b.sBndDesc), b.medMin, b.medMax,
                 b.creMin, b.creMax, Range(b.medMin, b.medMax), Range(b.creMin, b.creMax), Null(), 0});
    bnd.Save(dir + QStringLiteral("Bnd_Bande.xml"));

    Packet enc({{"iEncId", 'i'}, {"sEncLDesc", 's', 80}, {"sEncSDesc", 's', 10}});
    enc.Add({1, QStringLiteral("Encomio per il profitto"), QStringLiteral("Profitto")});
    enc.Add({2, QStringLiteral("Encomio per la condotta"), QStringLiteral("Condotta")});
    enc.Save(dir + QStringLiteral("Enc_Encomio.xml"));

    Packet sco({{"iScoId", 'i'}, {"sScoLDesc", 's', 120}, {"sScoSDesc", 's', 20}, {"iScoPeso", 'i'}, {"iLocked", 'i'}});
    for (const Item& i : kSchoolItems)
        sco.Add({i.id, T(i.lDesc), T(i.sDesc), i.weight, 0});
    sco.Save(dir + QStringLiteral("Sco_Scol.xml"));
    Packet frm({{"iFrmId", 'i'}, {"sFrmLDesc", 's', 120}, {"sFrmSDesc", 's', 20}, {"iFrmPeso", 'i'}});
    for (const Item& i : kFormativeItems)
        frm.Add({i.id, T(i.lDesc), T(i.sDesc), i.weight});
    frm.Save(dir + QStringLiteral("Frm_Form.xml"));

    // One row per situation from the third year on; the credits of last year's third year stored (key = register
    // number), this year's not yet.
    Packet cre({{"iCreId", 'i'},       {"iSitId", 'i'},       {"sClsSDesc", 's', 10},  {"sAnnoScol", 's', 10},
                {"fCreMediaVoti", 'r'}, {"iBndId", 'i'},       {"sBndMed", 's', 10},    {"sBndDesc", 's', 40},
                {"sBndCre", 's', 10},  {"iCrePerMedia", 'i'}, {"iCreOutBanda", 'i'},   {"iCreFrmSco", 'i'},
                {"iCreSosp", 'i'},     {"iCreRecup", 'i'},    {"iCreCredito", 'i'},    {"iEncId", 'i'},
                {"sEncSDesc", 's', 10}, {"bCreNota", 'm'},     {"iAcsId", 'i'},         {"iAnsId", 'i'},
                {"iAnaId", 'i'},       {"dInsert", 'd'},      {"dStart", 'd'},         {"dEnd", 'd'}});
    for (const Pupil& p : kPupils) {
        if (p.iClsId != 42 || p.posReg == kFromElsewhere)
            continue;
        const int pos = p.posReg;
        double sum = 0;
        for (int v : k3BFinalGrades[pos - 1])
            sum += v;
        // The mean of eight grades is rounded to two decimals before the band is looked up.
        // Register number 10 has a sum of 53, so 6.625 becomes 6.63, which falls in band 2.
        const double average = std::round(sum / 8 * 100) / 100;
        const Band* band = BandOf(3, average);
        // The credit for the average is the lower bound of the band, and every third register
        // number gets one point more. Number 6 averages 7.5, takes 9 from band 3 and ends with 10.
        const int perMedia = band ? band->creMin : 0;
        const int frmSco = pos % 3 == 0 ? 1 : 0;
        // A pupil with a debt not made up: the credit suspended.
        const bool suspended = pos == 4;
        // A suspended credit is moved, not lost: number 4 averages 6.25, so 8 goes to iCreSosp and
        // iCreCredito is 0. This is the pupil whose mathematics debt WriteDebts leaves unchecked.
        // The first pupil carries a commendation and the second a note of two lines.
        cre.Add({pos, ThirdYearSitId(pos), QStringLiteral("3B"), QStringLiteral("2024/2025"), average,
                 band ? band->iBndId : 0, band ? Range(band->medMin, band->medMax) : QString(),
                 band ? T(band->sBndDesc) : QString(), band ? Range(band->creMin, band->creMax) : QString(),
                 perMedia, 0, frmSco, suspended ? perMedia : 0, 0, suspended ? 0 : perMedia + frmSco,
                 pos == 1 ? 1 : 0, pos == 1 ? QStringLiteral("Profitto") : QString(),
                 pos == 2 ? T("Progetto di istituto sulla legalità.\r\nCertificazione linguistica B1.") : QString(),
                 3, kLastYear, AnaId(p), kLastYearStart, kLastYearStart, kLastYearEnd});
    }
    // This year's rows cover all pupils of both classes, including the one without a row for last
    // year. The key, the credit numbers and the dates are null, while the text columns are empty
    // strings.
    for (const Pupil& p : kPupils) {
        const ClassInfo& cls = ClassById(p.iClsId);
        cre.Add({Null(), SitId(p), T(cls.sClsDesc), QStringLiteral("2025/2026"), Null(), Null(), QString(), QString(),
                 QString(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), QString(), QString(),
                 cls.annoCorso, kYear, AnaId(p), Null(), Null(), Null()});
    }
    cre.Save(dir + QStringLiteral("ClsCre.xml"));

    // Items of the first two credits.
    Packet creSco({{"iCreScoId", 'i'}, {"iCreId", 'i'}, {"iScoId", 'i'}, {"dInsert", 'd'}, {"dStart", 'd'},
                   {"dEnd", 'd'}});
    // Pairs of credit key and item id. Credit keys are last year's register numbers, so the first
    // two 4B pupils are meant.
    const int schoolLinks[][2] = {{1, 1}, {1, 2}, {2, 3}};
    int key = 0;
    // The counter starts at 0 and is raised before use, so the keys are 1, 2 and 3.
    for (const auto& l : schoolLinks)
        creSco.Add({++key, l[0], l[1], kLastYearStart, kLastYearStart, kLastYearEnd});
    creSco.Save(dir + QStringLiteral("ClsCreSco.xml"));
    Packet creFrm({{"iCreFrmId", 'i'}, {"iClsId", 'i'}, {"iCreId", 'i'}, {"iFrmId", 'i'}, {"dInsert", 'd'},
                   {"dStart", 'd'}, {"dEnd", 'd'}});
    creFrm.Add({1, kClass3B, 1, 2, kLastYearStart, kLastYearStart, kLastYearEnd});
    creFrm.Add({2, kClass3B, 2, 2, kLastYearStart, kLastYearStart, kLastYearEnd});
    creFrm.Save(dir + QStringLiteral("ClsCreFrm.xml"));
}

// Debts of last year's third year besides the package's: one made up (the pupil's year shows all remedied).
std::vector<QVariantList> ThirdYearDebts()
{
    const Pupil& pupil = PupilAt(42, 5);
    const Subject& physics = SubjectById(6);
    // The values follow the column order of WriteDebts, which checks their number alone. Key 4
    // comes after the three debts written there, and the class and the situation are last year's.
    return {{4, physics.iMatId, T(physics.sDesc), T(physics.lDesc), T(physics.codUser), 1, QDate(2025, 6, 11),
             QDate(2025, 9, 3), 1, QStringLiteral("Recuperato"), QStringLiteral("REC"), 1,
             QStringLiteral("Carenza formativa"), QStringLiteral("CF"), kTeacher, TeacherName(kTeacher),
             TeacherName(kTeacher), kTeacher, QString(), kLastYearStart, kLastYearStart, kLastYearEnd, kClass3B,
             AnaId(pupil), kLastYear, ThirdYearSitId(pupil.posReg)}};
}

// This year's debts of 4B (office keys with gaps, as the office numbers them), besides last year's.
std::vector<QVariantList> ThisYearDebts()
{
    const Pupil& caruso = PupilAt(42, 3);
    const Pupil& leone = PupilAt(42, 10);
    const Subject& physics = SubjectById(6);
    const Subject& math = SubjectById(2);
    // The two rows show the two states of a debt not made up: 15 has not been checked, while 17
    // was checked and failed, with outcome 3 of DebEsi.xml and the pass flag at 0. Both use the 26
    // columns of WriteDebts.
    return {{15, physics.iMatId, T(physics.sDesc), T(physics.lDesc), T(physics.codUser), 0, QDate(2026, 6, 10),
             Null(), 0, QString(), QString(), 1, QStringLiteral("Carenza formativa"), QStringLiteral("CF"), 5002,
             TeacherName(5002), QString(), 0, QString(), kYearStart, kYearStart, kYearEnd, 42, AnaId(caruso), kYear,
             SitId(caruso)},
            {17, math.iMatId, T(math.sDesc), T(math.lDesc), T(math.codUser), 0, QDate(2026, 6, 10),
             QDate(2026, 9, 2), 3, QStringLiteral("Non recuperato"), QStringLiteral("NRE"), 2,
             QStringLiteral("Lacune lievi"), QStringLiteral("LL"), 5002, TeacherName(5002), TeacherName(5002), 5002,
             T("Prova di settembre non superata."), kYearStart, kYearStart, kYearEnd, 42, AnaId(leone), kYear,
             SitId(leone)}};
}

// Final outcomes: the catalogue and the outcomes of a few situations of both classes.
void WriteOutcomes(const QString& dir)
{
    Packet esi({{"iPosFinId", 'i'}, {"sStaFinDettLDesc", 's', 80}, {"sStaFinDettSDesc", 's', 20}});
    esi.Add({1, QStringLiteral("Ammesso alla classe successiva"), QStringLiteral("Ammesso")});
    esi.Add({2, QStringLiteral("Non ammesso alla classe successiva"), QStringLiteral("Non ammesso")});
    esi.Add({3, QStringLiteral("Sospensione del giudizio"), QStringLiteral("Sospeso")});
    esi.Save(dir + QStringLiteral("Esi_Esito.xml"));
    Packet fin({{"iSitId", 'i'}, {"iPosFinId", 'i'}, {"sStaFinDettSDesc", 's', 20}, {"iClsId", 'i'}});
    // The short text repeats that of the outcome with the same id in the catalogue above, so both
    // must be changed together. Pupils without a row here have no outcome.
    fin.Add({SitId(PupilAt(42, 1)), 1, QStringLiteral("Ammesso"), 42});
    fin.Add({SitId(PupilAt(42, 2)), 3, QStringLiteral("Sospeso"), 42});
    fin.Add({SitId(PupilAt(42, 4)), 2, QStringLiteral("Non ammesso"), 42});
    fin.Add({SitId(PupilAt(31, 1)), 1, QStringLiteral("Ammesso"), 31});
    fin.Save(dir + QStringLiteral("ClsFin.xml"));
}

// Judgements of the final term; Amato also has one of the first term (another class session and pairing).
void WriteJudgements(const QString& dir)
{
    Packet gdz({{"iGdzId", 'i'}, {"iSitId", 'i'}, {"iClsSesId", 'i'}, {"iClsId", 'i'}, {"iAnsSesDwgId", 'i'},
                {"bGdzGiudizio", 'm'}, {"dInsert", 'd'}, {"dStart", 'd'}, {"dEnd", 'd'}});
    // The first and the third row have the same pupil, situation and class; only the session and
    // the pairing tell them apart.
    gdz.Add({1, SitId(PupilAt(42, 1)), 302, 42, kSessionDwg,
             T("Partecipa con interesse e curiosità.\r\nHa raggiunto risultati più che buoni."), kYearStart,
             kYearStart, kYearEnd});
    gdz.Add({2, SitId(PupilAt(42, 2)), 302, 42, kSessionDwg, T("Impegno discontinuo."), kYearStart, kYearStart,
             kYearEnd});
    gdz.Add({3, SitId(PupilAt(42, 1)), 402, 42, kFirstTermDwg, T("Giudizio del primo quadrimestre."), kYearStart,
             kYearStart, kYearEnd});
    gdz.Add({4, SitId(PupilAt(31, 1)), 301, 31, kSessionDwg, T("Buona preparazione di base."), kYearStart,
             kYearStart, kYearEnd});
    gdz.Save(dir + QStringLiteral("ClsGdz.xml"));
}

}  // namespace

namespace DemoSchool {

// Must agree with what WriteFiles writes. WritePackage reads each name from the folder and fails
// on a missing one, while a file not listed here stays out of the archive.
QStringList FileNames()
{
    QStringList names{
        QStringLiteral("Ans.xml"),     QStringLiteral("AluMat.xml"),     QStringLiteral("ClsAiu.xml"),
        QStringLiteral("ClsAlu.xml"),  QStringLiteral("ClsAss.xml"),     QStringLiteral("ClsDeb.xml"),
        QStringLiteral("ClsDwg.xml"),  QStringLiteral("ClsMat.xml"),     QStringLiteral("ClsNot.xml"),
        QStringLiteral("ClsSes.xml"),  QStringLiteral("ClsTas.xml"),     QStringLiteral("ClsVot.xml"),
        QStringLiteral("ClsVtp.xml"),  QStringLiteral("DebEsi.xml"),     QStringLiteral("DebTip.xml"),
        QStringLiteral("DocCls.xml"),  QStringLiteral("DocIst.xml"),     QStringLiteral("Info.ini"),
        QStringLiteral("LivVot_Tas.xml"), QStringLiteral("LivVtp.xml"),  QStringLiteral("MatCls.xml"),
        QStringLiteral("MatRmaPst.xml"), QStringLiteral("MVotDeb.xml"),  QStringLiteral("MVtpDeb.xml"),
    };
    names += DemoTemplates::FileNames();
    // The sort ignores case and also sets the order of the entries in the archive, since
    // WritePackage goes through this list.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Creates the folder if needed and writes the complete first-term package into it. Each writer
// takes its data from the constant tables and not from another file, so their order does not
// matter.
void WriteFiles(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Impossibile creare la cartella \"%1\"").arg(folder));
    // The writers append bare file names to this path, so it has to end with a separator.
    const QString dir = Files::FolderPath(folder);
    WriteInfo(dir);
    WriteSessions(dir, kFirstTerm);
    WriteSubjects(dir);
    WritePupils(dir);
    WriteYearsAndClasses(dir, kFirstTerm);
    WriteLevels(dir);
    WriteEntries(dir);
    WriteDebts(dir);
    WriteTeachers(dir);
    // The sheets' templates, written by the report engine (started here when the caller has not).
    const bool started = frEngineStarted();
    if (!started)
        frEngineStart();
    // The engine is stopped only if it was started here, so a caller's running engine is left
    // alone. The handler does the same when writing the templates throws, then passes the
    // exception on.
    try {
        DemoTemplates::WriteTemplates(dir);
    } catch (...) {
        if (!started)
            frEngineStop();
        throw;
    }
    if (!started)
        frEngineStop();
}

// Adds the eleven files that the last four calls of WriteSiblingFiles create; the final-term
// versions of other files keep their names and need no entry.
QStringList SiblingFileNames()
{
    QStringList names = FileNames();
    names += {QStringLiteral("AluMed.xml"),   QStringLiteral("Bnd_Bande.xml"),   QStringLiteral("ClsCre.xml"),
              QStringLiteral("ClsCreFrm.xml"), QStringLiteral("ClsCreSco.xml"), QStringLiteral("Enc_Encomio.xml"),
              QStringLiteral("Frm_Form.xml"),  QStringLiteral("Sco_Scol.xml"),  QStringLiteral("ClsFin.xml"),
              QStringLiteral("Esi_Esito.xml"), QStringLiteral("ClsGdz.xml")};
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// WriteFiles has to come first: the calls after it overwrite the sessions, years, classes, debts
// and teachers with the final term's, and a later WriteFiles would put the first term back.
void WriteSiblingFiles(const QString& folder)
{
    WriteFiles(folder);
    const QString dir = Files::FolderPath(folder);
    WriteSessions(dir, kFinalTerm);
    WriteYearsAndClasses(dir, kFinalTerm);
    std::vector<QVariantList> debts = ThirdYearDebts();
    for (QVariantList& row : ThisYearDebts())
        debts.push_back(std::move(row));
    // Caruso's physics: grades 7, 8, 8 (an average of many digits) and proposals 7.5, 8.
    const int caruso = AnaId(PupilAt(42, 3));
    // The 6 is physics. The grades add up to 23, so their mean is 7.666 and so on, while the
    // proposals average 7.75.
    WriteDebts(dir, debts, {{caruso, kYear, 6, 7}, {caruso, kYear, 6, 8}, {caruso, kYear, 6, 8}},
               {{caruso, kYear, 6, 7.5}, {caruso, kYear, 6, 8}});
    // Physics of 4B has a second teacher.
    WriteTeachers(dir, {{42, 6, 5008}});
    // The assignment adds a row beside that of teacher 5002 and replaces nothing.
    WriteFinalGrades(dir);
    WriteCredits(dir);
    WriteOutcomes(dir);
    WriteJudgements(dir);
}

// Packs the files that FileNames lists from a folder WriteFiles has already filled. An error while
// the archive is being built removes the temporary file and leaves an existing archive as it was.
void WritePackage(const QString& folder, const QString& zipPath)
{
    // Built beside the target and put in place when complete.
    const QString temp = zipPath + QStringLiteral(".tmp");
    QFile::remove(temp);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw Exception(QStringLiteral("Impossibile creare l'archivio \"%1\" (errore %2)").arg(temp).arg(error));
    // Returns the exception for the caller to throw. The error text must be read before
    // zip_discard, which frees the archive it comes from.
    const auto fail = [&](const QString& what) {
        const QString text = QStringLiteral("%1: %2").arg(what, QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        QFile::remove(temp);
        return Exception(text);
    };
    // Fixed date and time of every entry: 1 October 2025, 08:00 (MS-DOS format).
    const zip_uint16_t dosTime = 8 << 11;
    const zip_uint16_t dosDate = static_cast<zip_uint16_t>(((2025 - 1980) << 9) | (10 << 5) | 1);
    // libzip reads the buffers when the archive is closed, so this list has to keep their bytes
    // alive until after zip_close.
    std::vector<QByteArray> contents;
    const QStringList names = FileNames();
    contents.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names) {
        QFile file(Files::FolderPath(folder) + name);
        if (!file.open(QIODevice::ReadOnly))
            throw fail(QStringLiteral("Impossibile leggere \"%1\"").arg(file.fileName()));
        contents.push_back(file.readAll());
        const QByteArray& data = contents.back();
        // The last argument of 0 tells libzip not to free the buffer, which belongs to contents.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (!source)
            throw fail(name);
        const zip_int64_t index = zip_file_add(archive, name.toLatin1().constData(), source, ZIP_FL_ENC_CP437);
        if (index < 0) {
            // The archive takes over the source when zip_file_add succeeds; after a failure it
            // still belongs to this code and has to be freed.
            zip_source_free(source);
            throw fail(name);
        }
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), dosTime, dosDate, 0) != 0)
            throw fail(name);
    }
    // The data is compressed and written here, so a full disk shows up at this point. A failed
    // zip_close leaves the archive open, and it must be discarded.
    if (zip_close(archive) != 0) {
        const QString text = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        QFile::remove(temp);
        throw Exception(QStringLiteral("Impossibile scrivere l'archivio \"%1\": %2").arg(zipPath, text));
    }
    // QFile::rename does not overwrite, so the old archive has to go before the finished one takes
    // its name.
    QFile::remove(zipPath);
    if (!QFile::rename(temp, zipPath))
        throw Exception(QStringLiteral("Impossibile sostituire l'archivio \"%1\"").arg(zipPath));
}

// The entry point for the whole demo: the loose files go into the "school" folder first, because
// the archive is then built from them.
void Write(const QString& outFolder)
{
    const QString school = Files::FolderPath(outFolder) + QStringLiteral("school");
    WriteFiles(school);
    WritePackage(school, Files::FolderPath(outFolder) + QStringLiteral("1_demo.zip"));
}

}  // namespace DemoSchool

// Feeds arbitrary bytes as the two parameter documents, read in one pass, and checks them against the DOM's
// reading of the same text. As an application document it is refused when it is no XML (exactly when the DOM
// refuses it or its elements nest deeper than the bound), refused when its root is not "Application" or a type word is unknown, or gives one record per
// "Param" and one line per "Category", as the DOM's elements say. As a user document it gives the values the
// DOM's document gives, and the save's parser reads every text the load reads; a value is then set for a user, an
// application and a name, and the document's text read again by the save's parser gives every record the same
// values as before and the new one its value; written over the text with no DOM, the same values.
#include "framework/QzUMessages.h"
#include "framework/QzUXMLParams.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Name=value of every record the user's values reach, in list order, the codes given in turn.
QStringList Values(QDomDocument& document, const QString& key, const QStringList& codes,
                   const TQzXMLParamList& names)
{
    TQzXMLParamList list;
    for (int i = 0; i < names.Count(); ++i)
        list.Add()->Name = names.Items(i)->Name;
    for (const QString& code : codes)
        LoadUserValues(document, key, code, list);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out.append(list.Items(i)->Name + u'=' + list.Items(i)->Value + (list.Items(i)->Modified ? u'*' : u' '));
    return out;
}

// How deep the document's elements nest, the document element counting one. Walked without recursion.
int Depth(const QDomDocument& document)
{
    int deepest = 0;
    std::vector<std::pair<QDomElement, int>> pending{{document.documentElement(), 1}};
    while (!pending.empty()) {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        if (element.isNull())
            continue;
        deepest = std::max(deepest, depth);
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

// Whether the save's parser reads the text.
bool SaveReads(const QString& text, QDomDocument* document = nullptr)
{
    try {
        QDomDocument read = ParseParamDocument(text);
        if (document)
            *document = read;
        return true;
    } catch (const EQzXMLSyntaxError&) {
        return false;
    }
}

QStringList Records(const TQzXMLParamList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const TQzXMLParam& p = *list.Items(i);
        out.append(QStringList{p.AppCode, p.Name, p.Caption, QString::number(p.ParamType), p.Category, p.ListValues,
                               p.Help, p.Value, QString::number(p.ReadOnly), QString::number(p.Visible)}
                       .join(u'|'));
    }
    return out;
}

// The application document as its DOM elements say: records (the type error, if any, raised) and lines.
void ReadThroughTheDom(const QDomDocument& document, TQzXMLParamList& list, QStringList& lines)
{
    const TXMLApplicationType app(document.documentElement());
    const TXMLParametersType params(app.Element().firstChildElement(QStringLiteral("Parameters")));
    for (TXMLParamType param = params.Param(0); !param.IsNull(); param = param.Next())
        LoadParamFromXML(param, *list.Add(), app.Code());
    lines.append(app.Code() + QStringLiteral(";;") + app.Name());
    // Depth first, without recursion: the nesting may be deep.
    std::vector<std::pair<TXMLCategoryType, int>> pending;
    const TXMLCategoriesType categories(app.Element().firstChildElement(QStringLiteral("Categories")));
    std::vector<std::pair<TXMLCategoryType, int>> level;
    for (TXMLCategoryType c = categories.Category(0); !c.IsNull(); c = c.Next())
        level.emplace_back(c, 1);
    pending.assign(level.rbegin(), level.rend());
    while (!pending.empty()) {
        const auto [category, depth] = pending.back();
        pending.pop_back();
        lines.append(QString(depth, u' ') + app.Code() + u';' + category.Name() + u';' + category.Caption());
        level.clear();
        for (TXMLCategoryType c = category.Category(0); !c.IsNull(); c = c.Next())
            level.emplace_back(c, depth + 1);
        pending.insert(pending.end(), level.rbegin(), level.rend());
    }
}

void CheckApplication(const QString& text, bool domRead, const QDomDocument& document)
{
    TQzXMLParamList params;
    QStringList lines;
    try {
        LoadApplicationParams(text, params, &lines);
    } catch (const EQzXMLSyntaxError&) {
        Require(!domRead && params.Count() == 0 && lines.isEmpty());
        return;
    } catch (const EQzError&) {
        Require(domRead && params.Count() == 0 && lines.isEmpty());
        if (document.documentElement().tagName() != QLatin1String("Application"))
            return;
        // Refused for a type word: the DOM's reading meets it too.
        TQzXMLParamList domParams;
        QStringList domLines;
        try {
            ReadThroughTheDom(document, domParams, domLines);
        } catch (const EQzError&) {
            return;
        }
        std::abort();
    }
    Require(domRead && document.documentElement().tagName() == QLatin1String("Application"));
    TQzXMLParamList domParams;
    QStringList domLines;
    ReadThroughTheDom(document, domParams, domLines);
    Require(Records(params) == Records(domParams));
    Require(lines == domLines);
    for (int i = 0; i < params.Count(); ++i) {
        try {
            ParamValueAsVariant(*params.Items(i));
        } catch (const EConvertError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QDomDocument document;
    const bool domRead = document.setContent(text) && Depth(document) <= kMaxParamDocumentDepth;
    Require(SaveReads(text) == domRead);
    CheckApplication(text, domRead, document);

    // The user document: the first user's key and application, or made up, and the shared administrative one.
    const bool userMain = domRead && document.documentElement().tagName() == QLatin1String("UserMain");
    const TXMLUserMainType main(document.documentElement());
    const TXMLUserType first = main.User(0);
    const QString key = first.IsNull() ? QStringLiteral("U_1") : first.Id();
    const QString code = first.UserAppl(0).IsNull() ? QStringLiteral("A_VRO") : first.UserAppl(0).Code();
    const QStringList codes{code, QStringLiteral("A_QZ")};
    TQzXMLParamList names;
    for (TXMLUserType user = first; !user.IsNull() && names.Count() < 64; user = user.Next())
        for (TXMLUserApplType appl = user.UserAppl(0); !appl.IsNull(); appl = appl.Next())
            for (TXMLUserParamType param = appl.UserParam(0); !param.IsNull() && names.Count() < 64;
                 param = param.Next())
                names.Add()->Name = param.Name();
    names.Add()->Name = QStringLiteral("FUZZ_NUOVO");

    TQzXMLParamList streamed;
    for (int i = 0; i < names.Count(); ++i)
        streamed.Add()->Name = names.Items(i)->Name;
    const bool streamRead = LoadUserValuesText(text, key, codes, streamed);
    Require(streamRead == userMain);
    if (!userMain)
        return 0;
    DropRepeatedUsers(document);
    const QStringList before = Values(document, key, codes, names);
    QStringList fromText;
    for (int i = 0; i < streamed.Count(); ++i)
        fromText.append(streamed.Items(i)->Name + u'=' + streamed.Items(i)->Value
                        + (streamed.Items(i)->Modified ? u'*' : u' '));
    Require(fromText == before);

    TXMLUserParamPass pass(document);
    TXMLUserParamChanges changes;
    for (const QString& value : {QStringLiteral("prima"), QStringLiteral("valore <&> è")}) {
        pass.Set(QStringLiteral("FUZZ_NUOVO"), key, value, code);
        changes.Set(QStringLiteral("fuzz_nuovo"), key, value, code);
    }
    QDomDocument again;
    Require(SaveReads(XMLDocumentText(document), &again));  // what is written reads
    const QStringList after = Values(again, key, codes, names);
    // The save over the text, with no DOM, gives the same values.
    QDomDocument overText;
    Require(SaveReads(changes.WriteOver(text), &overText));
    Require(Values(overText, key, codes, names) == after);
    const QString set = QStringLiteral("FUZZ_NUOVO=valore <&> è*");
    // Only the new value may differ: the one that was there before it (unless a shared value of that name
    // comes after it).
    for (qsizetype i = 0; i < before.size(); ++i)
        Require(before[i] == after[i] || after[i] == set || before[i].startsWith(QStringLiteral("FUZZ_NUOVO=")));
    TQzXMLParamList onlyCode;
    onlyCode.Add()->Name = QStringLiteral("FUZZ_NUOVO");
    LoadUserValues(again, key, code, onlyCode);
    Require(onlyCode.Items(0)->Value == QStringLiteral("valore <&> è"));
    return 0;
}

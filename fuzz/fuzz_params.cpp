// Feeds arbitrary bytes as the two parameter documents. As an application document it is either refused (its
// root is not "Application") or gives one record per "Param" with typed values or the runtime's conversion error.
// As a user document a value is set for a user, an application and a name; the document's text read again
// gives every record the same values as before and the new one its value.
#include "framework/QzUMessages.h"
#include "framework/QzUXMLParams.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Name=value of every record the user's values reach, in list order.
QStringList Values(QDomDocument& document, const QString& key, const QString& code, const TQzXMLParamList& names)
{
    TQzXMLParamList list;
    for (int i = 0; i < names.Count(); ++i)
        list.Add()->Name = names.Items(i)->Name;
    LoadUserValues(document, key, code, list);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out.append(list.Items(i)->Name + u'=' + list.Items(i)->Value);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QDomDocument document;
    if (!document.setContent(bytes))
        return 0;

    TQzXMLParamList params;
    try {
        LoadApplicationParams(document, params);
        if (document.documentElement().tagName() != QLatin1String("Application"))
            std::abort();  // another root taken
        for (int i = 0; i < params.Count(); ++i) {
            try {
                ParamValueAsVariant(*params.Items(i));
            } catch (const EConvertError&) {
            }
        }
    } catch (const EQzError&) {
        if (params.Count() != 0)
            std::abort();  // refused, yet records appended
    }

    // The user document: the first user's key and application, or made up.
    if (document.documentElement().tagName() != QLatin1String("UserMain"))
        return 0;
    const TXMLUserMainType main(document.documentElement());
    const TXMLUserType first = main.User(0);
    const QString key = first.IsNull() ? QStringLiteral("U_1") : first.Id();
    const QString code = first.UserAppl(0).IsNull() ? QStringLiteral("A_VRO") : first.UserAppl(0).Code();
    TQzXMLParamList names;
    for (TXMLUserApplType appl = first.UserAppl(0); !appl.IsNull(); appl = appl.Next())
        for (TXMLUserParamType param = appl.UserParam(0); !param.IsNull() && names.Count() < 64; param = param.Next())
            names.Add()->Name = param.Name();
    names.Add()->Name = QStringLiteral("FUZZ_NUOVO");
    const QStringList before = Values(document, key, code, names);
    SetUserParam(document, QStringLiteral("FUZZ_NUOVO"), key, QStringLiteral("valore <&> è"), code);
    QDomDocument again;
    if (!again.setContent(XMLDocumentText(document)))
        std::abort();  // what is written does not read
    QStringList after = Values(again, key, code, names);
    const QString set = QStringLiteral("FUZZ_NUOVO=valore <&> è");
    if (!after.contains(set))
        std::abort();
    // Only the new value may differ: the one that was there before it.
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i] != after[i] && after[i] != set)
            std::abort();
    return 0;
}

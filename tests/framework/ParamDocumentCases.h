#pragma once
// User parameter documents at the edges of what the one-pass load and the save's DOM read: texts both must
// refuse, with the reason, and texts both read, which save again. Written for the user "U_7" and the application
// "A_VRO" (the parameter "VRO_Nota"); `UserMain` may be replaced by `Application` for the application document.
#include "framework/QzUXMLParams.h"

#include <QString>

#include <vector>

struct ParamDocumentCase {
    const char* what;
    QString text;
    QString reason;  // of the refusal: "documento XML non valido (riga <n>: <reason>)"
};

inline QString NestedParamDocument(int depth)
{
    // The user's value holds the elements below UserMain, User, UserAppl and UserParam.
    const int inner = depth - 4;
    return QStringLiteral("<UserMain><User Id=\"U_7\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"VRO_Nota\">")
        + QStringLiteral("<b>").repeated(inner) + QStringLiteral("x") + QStringLiteral("</b>").repeated(inner)
        + QStringLiteral("</UserParam></UserAppl></User></UserMain>");
}

inline std::vector<ParamDocumentCase> RefusedParamDocuments()
{
    const QString head = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n");
    const QString user = QStringLiteral(
        "<User Id=\"U_7\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"VRO_Nota\">letto</UserParam></UserAppl></User>");
    const QString inside = QStringLiteral("dichiarazione DOCTYPE dopo l'inizio dell'elemento principale");
    // What the fuzzer found first: a type declaration among the users, after a value read already (its broken bytes,
    // read as U+FFFD, here a letter the archive's character set holds).
    const QString fuzzed = QString::fromUtf8(
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n<!DOCTYPE UserMain [<!ENTITY sede \"Citt\xC3\xA0\">]>\n"
        "<UserMain>.\n  <User Id=\"u_2\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"P2\">no</UserParam></UserAppl>"
        "</User>\n  <User I")
        + QString(49, QChar(0x00E9))
        + QString::fromUtf8("d=\"U_1\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"P2\">no</UserParam></UserAppl>"
                            "</User\n>?xml version=\"1.0\" standalone=\"yes\"?>\n<!DOCTYPE UserMain [<!ENTITY sede "
                            "\"Citt\xC3\xA0\">]>\n</UserMain>\n");
    return {
        {"DOCTYPE inside", head + QStringLiteral("<UserMain><!DOCTYPE x>\n") + user + QStringLiteral("</UserMain>"),
         QStringLiteral("riga 2: ") + inside},
        {"DOCTYPE after", head + QStringLiteral("<UserMain>") + user + QStringLiteral("</UserMain>\n<!DOCTYPE x>"),
         QStringLiteral("riga 3: ") + inside},
        {"DOCTYPE twice", head + QStringLiteral("<!DOCTYPE UserMain>\n<!DOCTYPE UserMain>\n<UserMain>") + user
                              + QStringLiteral("</UserMain>"),
         QStringLiteral("riga 3: seconda dichiarazione DOCTYPE")},
        {"DOCTYPE brought by an entity", head
             + QStringLiteral("<!DOCTYPE UserMain [<!ENTITY d \"<!DOCTYPE y>\">]>\n<UserMain>\n") + user
             + QStringLiteral("&d;</UserMain>"),
         QStringLiteral("riga 4: ") + inside},
        {"XML declaration as an instruction inside", head + QStringLiteral("<UserMain>\n<?xml version=\"1.0\"?>") + user
                                                         + QStringLiteral("</UserMain>"),
         QStringLiteral("riga 3: XML declaration not at start of document.")},
        {"instruction with no name", QStringLiteral("<UserMain><? x?>") + user + QStringLiteral("</UserMain>"),
         QStringLiteral("riga 1: Expected '[a-zA-Z]', but got ' '.")},
        {"fuzzer's document", fuzzed, QStringLiteral("riga 7: ") + inside},
        {"nested one level too deep", NestedParamDocument(kMaxParamDocumentDepth + 1),
         QStringLiteral("riga 1: elementi annidati oltre 64 livelli")},
    };
}

// Each holds the value "letto" for VRO_Nota.
inline std::vector<ParamDocumentCase> ReadParamDocuments()
{
    const QString user = QStringLiteral(
        "<User Id=\"U_7\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"VRO_Nota\">letto</UserParam></UserAppl></User>");
    return {
        {"DOCTYPE before the element, its entity used",
         QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n<!-- c -->\n<?pi a?>\n"
                        "<!DOCTYPE UserMain [<!ENTITY v \"letto\"><!ENTITY e SYSTEM \"f\">]>\n<UserMain>"
                        "<User Id=\"U_7\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"VRO_Nota\">&v;</UserParam>"
                        "<UserParam Name=\"Altro\">&e;</UserParam></UserAppl></User></UserMain>"),
         {}},
        // An instruction's name the DOM takes but would refuse once written: the save leaves instructions out.
        {"instructions everywhere", QStringLiteral("<?x`v?><UserMain><?pi a?>") + user
                                        + QStringLiteral("<?x`v?></UserMain><?pi b?>"),
         {}},
        {"comments and blanks after the element", QStringLiteral("<UserMain>") + user
                                                      + QStringLiteral("</UserMain>\n<!-- fine -->\n"),
         {}},
        {"names with a colon", QStringLiteral("<UserMain a:b=\"1\"><x:y/>") + user + QStringLiteral("</UserMain>"), {}},
        // The DOM keeps only what follows the colon of a type's name, which need not be a name.
        {"DOCTYPE name with a prefix", QStringLiteral("<!DOCTYPE s:1>\n<UserMain>") + user + QStringLiteral("</UserMain>"),
         {}},
        {"DOCTYPE name with a prefix and entities",
         QStringLiteral("<!DOCTYPE x:.y [<!ENTITY v \"letto\"><!ENTITY e SYSTEM \"f\">]>\n<UserMain>"
                        "<User Id=\"U_7\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"VRO_Nota\">&v;</UserParam>"
                        "<UserParam Name=\"Altro\">a&e; </UserParam></UserAppl></User></UserMain>"),
         {}},
        // An entity nobody declares stands as a reference, read only because of the external declarations; the
        // blanks after it are a piece of their own, which no one keeps.
        {"DOCTYPE with an external identifier, an undeclared entity used",
         QStringLiteral("<!DOCTYPE UserMain SYSTEM \"tipo.dtd\">\n<UserMain><User Id=\"U_7\"><UserAppl Code=\"A_VRO\">"
                        "<UserParam Name=\"VRO_Nota\">let&e;to&e; </UserParam></UserAppl></User></UserMain>"),
         {}},
        {"nested as deep as allowed",
         NestedParamDocument(kMaxParamDocumentDepth).replace(QStringLiteral(">x<"), QStringLiteral(">letto<")),
         {}},
    };
}

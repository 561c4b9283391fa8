// Feeds arbitrary bytes to the expression evaluator, the stream readers, the dictionary block and the text layout.
// The first byte chooses the path; every failure must be one of the class library's exceptions, never a crash, a
// hang or undefined behaviour.
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class FuzzView : public TfrView {
public:
    void Draw(TCanvas&) override {}
};

void Expression(const QString& text)
{
    TfrParser parser;
    parser.OnNeedValue = [](const QString& name, QVariant& value) {
        if (name.size() % 3 == 0)
            value = QVariant(static_cast<int>(name.size()));
        else if (name.size() % 3 == 1)
            value = QVariant(name);
    };
    parser.OnNeedFunction = [&parser](const QString& name, const QVariant& p1, const QVariant&, const QVariant&,
                                      QVariant& value) {
        // Libraries evaluate their arguments through the same parser.
        if (name.size() < 3)
            value = parser.EvaluateExpression(p1.toString());
    };
    const QString polish = parser.ExpressionToPolish(text);
    parser.EvaluatePolish(polish);
    parser.EvaluatePolish(text);
    QStringList found;
    TfrVariables variables;
    variables.SetVariable(QStringLiteral("V"), QVariant(text));
    TfrFunctionSplitter splitter({QStringLiteral("SUM"), QStringLiteral("F")}, &variables, found);
    splitter.Split(text);
}

void Streams(int mode, const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    switch (mode) {
    case 0:
        frReadStreamLines(buffer, lines);
        frReadStreamString(buffer);
        break;
    case 1:
        frReadOldLines(buffer, lines);
        frReadOldString(buffer);
        break;
    case 2: {
        TFont font;
        frReadStreamFont(buffer, font);
        break;
    }
    default: {
        // A view record of any stream version, template or prepared.
        const quint8 head = frReadStreamByte(buffer);
        frStreamVersion = 21 + head % 5;
        FuzzView view;
        view.StreamMode = (head >> 3) & 1;
        view.LoadFromStream(buffer);
        QByteArray out;
        QBuffer writer(&out);
        writer.open(QIODevice::WriteOnly);
        view.SaveToStream(writer);
        break;
    }
    }
}

// An object record of any built-in type, template or prepared, of any stream version; what was read is written
// again.
void ObjectRecord(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return;
    const quint8 head = static_cast<quint8>(bytes[0]);
    QByteArray data = bytes.mid(1);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<TfrView> view(frCreateObjectByType(head % 5, QString()));
    frStreamVersion = 21 + (head >> 3) % 5;
    view->StreamMode = (head >> 6) & 1;
    view->LoadFromStream(buffer);
    QByteArray out;
    QBuffer writer(&out);
    writer.open(QIODevice::WriteOnly);
    frStreamVersion = frCurrentStreamVersion;
    view->SaveToStream(writer);
}

// A dictionary block of any marker, counts and strings, as templates and .frd files hold it.
void DictionaryBlock(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // The first byte picks the stream version (the oldest layout reads its line list by it).
    frStreamVersion = 21 + static_cast<quint8>(bytes[0]) % 5;
    QByteArray data = bytes.mid(1);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TfrDataDictionary dictionary;
    try {
        dictionary.LoadFromStream(buffer);
    } catch (const Exception&) {
        if (dictionary.VariableEntries.Count() || dictionary.FieldAliasEntries.Count() ||
            dictionary.BandSourceEntries.Count())
            __builtin_trap();  // a damaged block leaves the dictionary empty
        return;
    }
    QStringList list;
    dictionary.GetCategoryList(list);
    for (const QString& category : QStringList(list))
        dictionary.GetVariablesList(category, list);
    QByteArray out;
    QBuffer writer(&out);
    writer.open(QIODevice::WriteOnly);
    dictionary.SaveToStream(writer);
}

// A text object of any width, flags, alignment and spacing laid out over arbitrary text: wrapping must end.
void Layout(const QByteArray& bytes)
{
    if (bytes.size() < 6)
        return;
    TfrMemoView memo;
    const auto at = [&bytes](int i) { return static_cast<quint8>(bytes[i]); };
    memo.SetBounds(0, 0, at(0) * 2, 40);
    memo.Flags = static_cast<quint16>(at(1));
    memo.Alignment = at(2) & 31;
    memo.LineSpacing = static_cast<qint8>(at(3)) / 8;
    memo.CharSpacing = static_cast<qint8>(at(4)) / 16;
    memo.Font.SetSize(1 + at(5) % 30);
    memo.Memo = frSplitLines(QString::fromUtf8(bytes.mid(6)));
    frOutputMode = at(1) & 1;
    memo.CalcHeight();
    memo.MinHeight();
    memo.RemainingHeight();
    frOutputMode = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The layout measures on the engine's canvas, which needs the application's fonts.
    // Never destroyed: the process ends inside libFuzzer, after Qt's own statics are gone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    frEngineStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    try {
        switch (data[0] % 9) {
        case 0:
            Expression(Win1252::Decode(rest));
            break;
        case 1:
            frHexDecode(Win1252::Decode(rest));
            break;
        case 6:
            ObjectRecord(rest);
            break;
        case 7:
            DictionaryBlock(rest);
            break;
        case 8:
            Layout(rest);
            break;
        default:
            Streams(data[0] % 9 - 2, rest);
            break;
        }
    } catch (const Exception&) {
        // Bad input is reported by the class library's exceptions.
    }
    frStreamVersion = frCurrentStreamVersion;
    return 0;
}

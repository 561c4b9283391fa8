// The grade sheet changed in the designer with the program set up as main() sets it up: Voti.frf of the working
// folder opened in the designer on the program's report, an object dragged and another resized by its handle with
// the mouse, a property changed in the inspector, an expression edited in the text editor through the expression
// builder, each undone and redone, Ctrl+S; the file then differs from the demo's only in those objects, and
// "Stampa" prints every change. The designer's run and each dialog are driven through the modal-run seam. With
// TERVALIS_SHOT_DIR set (under Xvfb) the screen is saved after each step.
#include "tests/grading/PrintFixture.h"

#include "grading/qidMReport.h"
#include "report/designer/core/FR_DsgEdit.h"
#include "report/designer/ui/FR_Arg.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_EditBase.h"
#include "report/designer/ui/FR_Expr.h"
#include "report/designer/ui/FR_Funcs.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassView.h"
#include "tests/support/ScreenShots.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <set>

namespace {

using namespace GradingTest;
using TestSupport::Shot;

// A word of a PDF page as pdftotext -bbox places it, in points from the page's top-left corner.
struct PdfWord {
    QString text;
    QRectF box;
};

struct PdfWords {
    double pageWidth = 0;
    QList<PdfWord> words;
    QList<PdfWord> Find(const QString& text) const
    {
        QList<PdfWord> found;
        for (const PdfWord& w : words)
            if (w.text == text)
                found.append(w);
        return found;
    }
};

PdfWords ReadPdfWords(const QString& path)
{
    PdfWords out;
    const TestSupport::ToolRun run =
        TestSupport::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QString html = QString::fromUtf8(run.out);
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    if (const auto m = page.match(html); m.hasMatch())
        out.pageWidth = m.captured(1).toDouble();
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        text.replace(QLatin1String("&apos;"), QLatin1String("'")).replace(QLatin1String("&quot;"), QLatin1String("\""));
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.words.append({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// Each object of the template's pages by name, as the designer records it (class, type and all its data). A band
// shown on the design surface spans the page as the printer measures it (horizontal bands its width, cross bands
// its height): that extent is the page's, not the band's own, and is left out.
std::map<QString, QByteArray> ObjectRecords(const QString& file)
{
    TfrReport report;
    std::map<QString, QByteArray> records;
    if (!report.LoadTemplateFromFile(file))
        return records;
    for (int p = 0; p < report.Pages.Count(); ++p)
        for (TfrView* v : report.Pages[p]->Objects()) {
            if (v->ObjectType == gtBand) {
                if (static_cast<TfrBandView*>(v)->IsCross())
                    v->Top = v->Height = 0;
                else
                    v->Left = v->Width = 0;
            }
            records[QStringLiteral("%1/%2").arg(p).arg(v->Name)] = frDsgObjectRecord(*v);
        }
    return records;
}

class DesignRoadTest : public DemoPrintingFixture {
protected:
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* s = designer->Surface();
        QMouseEvent e(type, QPointF(p), QPointF(s->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
        TestSupport::Settle();
    }
    // The left button pressed at `from`, the mouse moved in two steps to `to` and released there.
    void Drag(QPoint from, QPoint to)
    {
        Send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void ClickOn(const TfrView* v)
    {
        const QPoint at(v->Left + v->Width / 2, v->Top + v->Height / 2);
        Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    TfrView* Object(const char* name) const { return designer->Page->FindObject(QString::fromLatin1(name)); }
    QByteArray Records() const { return frDsgPageRecords(*designer->Page); }
    static QRect Box(const TfrView* v) { return QRect(v->Left, v->Top, v->Width, v->Height); }
    // A button of the designer's tool bars, by its name.
    void Press(const char* name)
    {
        auto* button = designer->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        TestSupport::Settle();
    }
    // One change made by `change`: it changes the page, Undo gives the page back byte for byte, Redo the change.
    void Step(const char* shot, const std::function<void()>& change)
    {
        SCOPED_TRACE(shot);
        const QByteArray before = Records();
        change();
        const QByteArray after = Records();
        ASSERT_NE(after, before);
        EXPECT_TRUE(designer->GetModified());
        Shot(QString::fromLatin1(shot));
        Press("UndoB");
        EXPECT_EQ(Records(), before);
        Press("RedoB");
        EXPECT_EQ(Records(), after);
    }

    // The road inside the designer's run.
    void Road()
    {
        designer->show();
        designer->setWindowState(Qt::WindowNoState);
        designer->setGeometry(0, 0, 1180, 900);
        designer->activateWindow();
        TestSupport::Settle();
        ASSERT_NE(designer->Page, nullptr);
        EXPECT_TRUE(designer->windowTitle().endsWith(QStringLiteral("Voti.frf"))) << designer->windowTitle().toStdString();
        TfrInspForm* inspector = designer->Inspector();
        ASSERT_NE(inspector, nullptr);
        inspector->show();
        inspector->setGeometry(designer->geometry().right() - 250, 120, 230, 640);
        Shot(QStringLiteral("01-designer-voti"));

        // The date dragged right and down.
        TfrView* date = Object("Data");
        ASSERT_NE(date, nullptr);
        dateAt = Box(date).topLeft();
        Step("02-date-dragged", [&] {
            ClickOn(date);
            const QPoint grip(date->Left + 10, date->Top + date->Height / 2);
            Drag(grip, grip + kDrag);
        });
        EXPECT_EQ(Box(date).topLeft(), dateAt + kDrag);

        // The signature's box widened to the left by its left middle handle: its centred text moves left.
        TfrView* signature = Object("Firma");
        ASSERT_NE(signature, nullptr);
        signatureBox = Box(signature);
        Step("03-signature-resized", [&] {
            ClickOn(signature);
            const QPoint handle(signature->Left, signature->Top + signature->Height / 2);
            Drag(handle, handle - QPoint(kWiden, 0));
        });
        EXPECT_EQ(Box(signature), signatureBox.adjusted(-kWiden, 0, 0, 0));

        // The session line hidden in the inspector: a double-click on "Visible" steps it to False.
        TfrView* session = Object("Sessione");
        ASSERT_NE(session, nullptr);
        Step("04-session-hidden-in-inspector", [&] {
            ClickOn(session);
            ASSERT_EQ(inspector->InspectedObject, session);
            const int row = inspector->Rows().IndexOf(QStringLiteral("Visible"));
            ASSERT_GE(row, 0);
            QTest::mouseClick(inspector->PaintBox1, Qt::LeftButton, {},
                              QPoint(10, row * inspector->RowHeight() + inspector->RowHeight() / 2));
            ASSERT_EQ(inspector->RowIndex(), row);
            EXPECT_EQ(inspector->Edit1->text(), QStringLiteral("True"));
            QTest::mouseDClick(inspector->Edit1, Qt::LeftButton);
            EXPECT_EQ(inspector->Edit1->text(), QStringLiteral("False"));
        });
        EXPECT_FALSE(session->Visible);

        // The count in words made upper case: the text editor's expression button, the builder's function
        // picker, the argument taken around the old expression.
        TfrView* total = Object("Totale");
        ASSERT_NE(total, nullptr);
        const QString oldExpr = QStringLiteral("[QZNUMTOLETTERE([Alunni], 0)]");
        ASSERT_TRUE(total->Memo.join(u'\n').contains(oldExpr));
        Step("05-expression-edited", [&] {
            ClickOn(total);
            runs->Drive([&](QObject* w) {
                auto* editor = qobject_cast<TfrMemoEditorBase*>(w);
                EXPECT_NE(editor, nullptr);
                if (!editor)
                    return 2;
                editor->show();
                editor->move(120, 120);
                const int at = editor->M1->toPlainText().indexOf(oldExpr);
                EXPECT_GE(at, 0);
                QTextCursor cursor = editor->M1->textCursor();
                cursor.setPosition(at);
                cursor.setPosition(at + oldExpr.size(), QTextCursor::KeepAnchor);
                editor->M1->setTextCursor(cursor);
                editor->M1->setFocus();
                QTest::mouseClick(editor->InsExprBtn, Qt::LeftButton);
                EXPECT_TRUE(editor->M1->toPlainText().contains(kNewExpr)) << editor->M1->toPlainText().toStdString();
                Shot(QStringLiteral("05a-text-editor"));
                QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
                return editor->property(ModalRuns::ResultProperty).toInt();
            });
            runs->Drive([&](QObject* w) {
                auto* builder = qobject_cast<TfrExprForm*>(w);
                EXPECT_NE(builder, nullptr);
                if (!builder)
                    return 2;
                builder->show();
                builder->move(160, 160);
                QTest::mouseClick(builder->InsFuncBtn, Qt::LeftButton);
                EXPECT_EQ(builder->ExprMemo->toPlainText(), QStringLiteral("UPPERCASE(QZNUMTOLETTERE([Alunni], 0))"));
                Shot(QStringLiteral("05b-expression-builder"));
                QTest::mouseClick(builder->OkBtn, Qt::LeftButton);
                return builder->property(ModalRuns::ResultProperty).toInt();
            });
            runs->Drive([&](QObject* w) {
                auto* picker = qobject_cast<TfrFuncForm*>(w);
                EXPECT_NE(picker, nullptr);
                if (!picker)
                    return 2;
                picker->show();
                picker->move(200, 200);
                const auto items = picker->FuncLB->findItems(QStringLiteral("UPPERCASE"), Qt::MatchExactly);
                EXPECT_EQ(items.size(), 1);
                if (items.size() != 1)
                    return 2;
                picker->FuncLB->setCurrentItem(items.first());
                Shot(QStringLiteral("05c-function-picker"));
                QTest::mouseClick(picker->OkBtn, Qt::LeftButton);
                return picker->property(ModalRuns::ResultProperty).toInt();
            });
            runs->Drive([&](QObject* w) {
                auto* arguments = qobject_cast<TfrFuncArgForm*>(w);
                EXPECT_NE(arguments, nullptr);
                if (!arguments)
                    return 2;
                arguments->show();
                arguments->move(240, 240);
                EXPECT_TRUE(arguments->ArgEdits[0]->isEnabled());
                QTest::keyClicks(arguments->ArgEdits[0], QStringLiteral("QZNUMTOLETTERE([Alunni], 0)"));
                Shot(QStringLiteral("05d-function-argument"));
                QTest::mouseClick(arguments->OkBtn, Qt::LeftButton);
                return arguments->property(ModalRuns::ResultProperty).toInt();
            });
            const int before = runs->Count();
            Send(QEvent::MouseButtonDblClick, QPoint(total->Left + total->Width / 2, total->Top + total->Height / 2),
                 Qt::LeftButton, Qt::LeftButton);
            Send(QEvent::MouseButtonRelease, QPoint(total->Left + total->Width / 2, total->Top + total->Height / 2),
                 Qt::LeftButton, Qt::NoButton);
            EXPECT_EQ(runs->Count(), before + 4);
        });
        EXPECT_TRUE(total->Memo.join(u'\n').contains(kNewExpr)) << total->Memo.join(u'\n').toStdString();

        // Saved with Ctrl+S into the file it came from.
        ASSERT_TRUE(designer->GetModified());
        // Back to the designer as the window manager brings it back when its last dialog closes.
        designer->activateWindow();
        TestSupport::Settle();
        QTest::keyClick(designer.data(), Qt::Key_S, Qt::ControlModifier);
        TestSupport::Settle();
        EXPECT_FALSE(designer->GetModified());
        Shot(QStringLiteral("06-saved"));
        Press("ExitB");
    }

    static constexpr QPoint kDrag{40, 16};
    static constexpr int kWiden = 80;
    const QString kNewExpr = QStringLiteral("[UPPERCASE(QZNUMTOLETTERE([Alunni], 0))]");
    QPointer<TfrDesignerForm> designer;
    QPoint dateAt;
    QRect signatureBox;
};

TEST_F(DesignRoadTest, GradeSheetChangedInTheDesignerSavedAndPrinted)
{
    if (!HavePdfToText())
        GTEST_SKIP() << "poppler-utils missing";
    Start();
    TfrReport* report = program->Report()->frReport1;
    report->ShowProgress = false;
    PrintSheet(QStringLiteral("3A"), QStringLiteral("Matematica"), "rbVot", false, QStringLiteral("prima.pdf"));
    ASSERT_EQ(shown, 1);
    const PdfWords before = ReadPdfWords(pdfPath);

    // The sheet's template opened in the designer on the program's report.
    report->Clear();
    ASSERT_TRUE(report->LoadTemplateFromFile(Work() + QStringLiteral("Voti.frf")));
    runs->Drive([&](QObject* w) {
        designer = qobject_cast<TfrDesignerForm*>(w);
        EXPECT_NE(designer, nullptr);
        if (!designer)
            return 2;
        Road();
        if (designer && designer->isVisible())
            designer->close();  // a failed step leaves without saving
        return designer ? designer->property(ModalRuns::ResultProperty).toInt() : 2;
    });
    EXPECT_EQ(report->DesignReport(), MessageBoxes::mrOk);
    EXPECT_EQ(runs->Classes().value(1), QStringLiteral("TfrDesignerForm"));
    EXPECT_EQ(Texts(), QStringList());
    if (HasFatalFailure())
        return;

    // Read back, the file differs from the demo's in those four objects alone.
    const auto demo = ObjectRecords(SamplesDir() + QStringLiteral("/school/Voti.frf"));
    const auto saved = ObjectRecords(Work() + QStringLiteral("Voti.frf"));
    ASSERT_FALSE(demo.empty());
    std::set<QString> names, changed;
    for (const auto& [name, record] : demo)
        names.insert(name);
    for (const auto& [name, record] : saved) {
        EXPECT_TRUE(names.count(name)) << "added: " << name.toStdString();
        if (names.count(name) && demo.at(name) != record)
            changed.insert(name);
    }
    EXPECT_EQ(saved.size(), demo.size());
    EXPECT_EQ(changed, (std::set<QString>{QStringLiteral("0/Data"), QStringLiteral("0/Firma"),
                                          QStringLiteral("0/Sessione"), QStringLiteral("0/Totale")}));

    // Printed again: each change on paper, every other word where it was.
    PrintSheet(QStringLiteral("3A"), QStringLiteral("Matematica"), "rbVot", false, QStringLiteral("dopo.pdf"));
    ASSERT_EQ(shown, 2);
    const PdfWords after = ReadPdfWords(pdfPath);
    ASSERT_GT(after.pageWidth, 0);
    ASSERT_GT(report->Pages.Count(), 0);
    // Points per report unit, from the page's width in both.
    const double k = after.pageWidth / report->Pages[0]->PrnInfo.PageWidth;
    auto shifted = [&](const char* word, QPointF by) {
        SCOPED_TRACE(word);
        const auto was = before.Find(QString::fromUtf8(word));
        const auto now = after.Find(QString::fromUtf8(word));
        ASSERT_EQ(was.size(), 1);
        ASSERT_EQ(now.size(), 1);
        EXPECT_NEAR(now[0].box.left() - was[0].box.left(), by.x() * k, 0.5);
        EXPECT_NEAR(now[0].box.top() - was[0].box.top(), by.y() * k, 0.5);
        EXPECT_NEAR(now[0].box.width(), was[0].box.width(), 0.1);
    };
    for (const char* word : {"Data:", "05/03/2026"})
        shifted(word, QPointF(kDrag));
    for (const char* word : {"Firma", "del", "docente"})
        shifted(word, QPointF(-kWiden / 2.0, 0));
    for (const char* word : {"Primo", "quadrimestre"}) {
        EXPECT_EQ(before.Find(QString::fromLatin1(word)).size(), 1) << word;
        EXPECT_TRUE(after.Find(QString::fromLatin1(word)).isEmpty()) << word;
    }
    EXPECT_EQ(before.Find(QStringLiteral("(venti)")).size(), 1);
    EXPECT_EQ(after.Find(QStringLiteral("(VENTI)")).size(), 1);
    EXPECT_TRUE(after.Find(QStringLiteral("(venti)")).isEmpty());
    const QSet<QString> changedWords{QStringLiteral("Data:"), QStringLiteral("05/03/2026"), QStringLiteral("Firma"),
                                     QStringLiteral("del"), QStringLiteral("docente"), QStringLiteral("Primo"),
                                     QStringLiteral("quadrimestre"), QStringLiteral("(venti)"),
                                     QStringLiteral("(VENTI)")};
    auto rest = [&](const PdfWords& pdf) {
        QStringList out;
        for (const PdfWord& w : pdf.words)
            if (!changedWords.contains(w.text))
                out.append(QStringLiteral("%1 %2 %3").arg(w.text).arg(w.box.left(), 0, 'f', 1).arg(w.box.top(), 0, 'f', 1));
        return out;
    };
    EXPECT_EQ(rest(after), rest(before));
    EXPECT_EQ(Texts(), QStringList());
}

}  // namespace

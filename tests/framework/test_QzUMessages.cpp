/*
 * Checks how message calls become box requests and how the answers come back as results. A call
 * such as QzMessageDlg builds a Request, a responder or the recorder answers it in place of the
 * user, and the call turns that answer into its return value. The recorder also keeps the
 * requests, so caption, icon, buttons and default can be inspected afterwards. Captions depend on
 * the application display name, which the fixture therefore sets to a known value. The last tests
 * cover the exception classes and the box that shows one.
 */
#include "framework/QzUMessages.h"

#include "FrameworkTest.h"
#include "tests/support/TestHelpers.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace MessageBoxes;

// The display name is process-wide in Qt, so it is saved and put back to keep this title out of
// other tests.
class QzUMessagesTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        m_savedTitle = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tervalis"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, before the base fixture takes down its own state.
        QGuiApplication::setApplicationDisplayName(m_savedTitle);
        FrameworkTest::TearDown();
    }

private:
    QString m_savedTitle;
};

struct LayoutCase {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton;
    const char* caption;
    Icon icon;
    QList<int> shown;
    // Differs from defaultButton when the button asked for is not on the box that is shown.
    int defaultShown;
    quint32 flags;
};

TEST_F(QzUMessagesTest, LayoutsByTypeAndButtonSet)
{
    const TMsgDlgButtons yesNo{mbYes, mbNo};
    // Cancel is listed first here, yet the rows below expect Retry first: the layout decides the
    // display order, not this list.
    const TMsgDlgButtons retryCancel{mbCancel, mbRetry};
    // The flags follow the Win32 MB_ layout: the lowest hex digit is the button set, the next the
    // icon, the third the default position. Yes/No with a question icon and No as default is 0x4 +
    // 0x20 + 0x100 over the constant 0x2000, so 0x2124. A default of mbHelp, which those sets
    // lack, gives 0x200, the third position: on Yes/No/Cancel that is Cancel, while a box with
    // fewer buttons falls back to its first one.
    const LayoutCase cases[] = {
        {mtWarning, {mbOK}, mbOK, "Avviso", Icon::Warning, {mrOk}, mrOk, 0x2030},
        {mtCustom, {mbOK}, mbHelp, "Avviso", Icon::Warning, {mrOk}, mrOk, 0x2230},
        {mtError, {mbOK}, mbOK, "Errore", Icon::Error, {mrOk}, mrOk, 0x2010},
        {mtInformation, {mbOK}, mbOK, "Informazione", Icon::Information, {mrOk}, mrOk, 0x2040},
        {mtConfirmation, yesNo, mbNo, "Conferma", Icon::Question, {mrYes, mrNo}, mrNo, 0x2124},
        {mtConfirmation, yesNo, mbHelp, "Conferma", Icon::Question, {mrYes, mrNo}, mrYes, 0x2224},
        {mtConfirmation, yesNo, mbYes, "Conferma", Icon::Question, {mrYes, mrNo}, mrYes, 0x2024},
        // A set without a layout of its own shows OK alone.
        {mtConfirmation, {mbYes, mbNo, mbHelp}, mbYes, "Conferma", Icon::Question, {mrOk}, mrOk, 0x2020},
        {mtWarning, {mbYes, mbNo, mbCancel, mbHelp}, mbYes, "Avviso", Icon::Warning, {mrOk}, mrOk, 0x2030},
        {mtConfirmation, mbYesNoCancel, mbCancel, "Conferma", Icon::Question, {mrYes, mrNo, mrCancel}, mrCancel,
         0x2223},
        {mtConfirmation, mbYesNoCancel, mbHelp, "Conferma", Icon::Question, {mrYes, mrNo, mrCancel}, mrCancel,
         0x2223},
        {mtConfirmation, mbYesNoCancel, mbNo, "Conferma", Icon::Question, {mrYes, mrNo, mrCancel}, mrNo, 0x2123},
        {mtWarning, mbOKCancel, mbCancel, "Avviso", Icon::Warning, {mrOk, mrCancel}, mrCancel, 0x2131},
        {mtWarning, mbOKCancel, mbOK, "Avviso", Icon::Warning, {mrOk, mrCancel}, mrOk, 0x2031},
        {mtError, retryCancel, mbRetry, "Errore", Icon::Error, {mrRetry, mrCancel}, mrRetry, 0x2015},
        {mtError, retryCancel, mbCancel, "Errore", Icon::Error, {mrRetry, mrCancel}, mrCancel, 0x2115},
        {mtError, mbAbortRetryIgnore, mbAbort, "Errore", Icon::Error, {mrAbort, mrRetry, mrIgnore}, mrAbort, 0x2012},
        {mtError, mbAbortRetryIgnore, mbRetry, "Errore", Icon::Error, {mrAbort, mrRetry, mrIgnore}, mrRetry, 0x2112},
        {mtError, mbAbortRetryIgnore, mbIgnore, "Errore", Icon::Error, {mrAbort, mrRetry, mrIgnore}, mrIgnore,
         0x2212},
    };
    TestSupport::MessageBoxRecorder boxes;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caption << " flags " << std::hex << c.flags);
        EXPECT_EQ(QzMessageDlgFlags(c.type, c.buttons, c.defaultButton), c.flags);
        // Drops the previous row's request, so that a count of 1 below proves this call showed
        // exactly one box.
        boxes.Clear();
        const int result = QzMessageDlg(QStringLiteral("Testo"), c.type, c.buttons, c.defaultButton, 0);
        // Fatal on purpose: without a recorded box there is nothing for Last() to return.
        ASSERT_EQ(boxes.Count(), 1);
        const Request& r = boxes.Last();
        EXPECT_EQ(r.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(r.text, QStringLiteral("Testo"));
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.buttons, c.shown);
        EXPECT_EQ(r.defaultButton, c.defaultShown);
        EXPECT_EQ(r.parent, nullptr);
        // Nobody chose: the box answers with its default button.
        EXPECT_EQ(result, c.defaultShown);
    }
}

TEST_F(QzUMessagesTest, ResultIsThePressedButtonOrZero)
{
    TestSupport::MessageBoxRecorder boxes;
    boxes.Answer(mrNo);
    EXPECT_EQ(QzMessageDlg(QStringLiteral("Salvare?"), mtConfirmation, {mbYes, mbNo}, mbYes), IDNO);
    // Yes-to-all is not among the buttons of a Yes/No box, so the answer is not passed on and the
    // result is 0.
    boxes.Answer(mrYesToAll);
    EXPECT_EQ(QzMessageDlg(QStringLiteral("Salvare?"), mtConfirmation, {mbYes, mbNo}, mbYes), 0);
    boxes.Answer(mrIgnore);
    EXPECT_EQ(QzMessageDlg(QStringLiteral("Errore"), mtError, mbAbortRetryIgnore, mbAbort), IDIGNORE);
}

TEST_F(QzUMessagesTest, AFailingBoxReadsAsARefusal)
{
    // QzMessageDlg swallows the exception and returns 0, which matches no button, so a caller
    // testing for IDYES does not go ahead. QzMessageBox differs: it lets the exception through, as
    // the help context test shows.
    ScopedResponder failing([](const Request&) -> int { throw std::runtime_error("no display"); });
    EXPECT_EQ(QzMessageDlg(QStringLiteral("x"), mtConfirmation, {mbYes, mbNo}, mbYes), 0);
}

TEST_F(QzUMessagesTest, MessageBoxTitleCarriesTheApplicationTitle)
{
    TestSupport::MessageBoxRecorder boxes;
    // With a title the caption is "title - application"; MB_DEFBUTTON2 on OK/Cancel makes the
    // second button, Cancel, the default.
    QzMessageBox(QStringLiteral("Dati"), QStringLiteral("Testo"), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Dati - Tervalis"));
    EXPECT_EQ(boxes.Last().icon, Icon::Question);
    EXPECT_EQ(boxes.Last().buttons, (QList<int>{mrOk, mrCancel}));
    EXPECT_EQ(boxes.Last().defaultButton, mrCancel);

    boxes.Answer(mrYes);
    // The overload without a title uses the application title alone, and flags without an icon bit
    // give Icon::None.
    EXPECT_EQ(QzMessageBox(QStringLiteral("Procedere?"), MB_YESNO), IDYES);
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Tervalis"));
    EXPECT_EQ(boxes.Last().icon, Icon::None);
}

TEST_F(QzUMessagesTest, HelpContextHoldsOnlyWhileTheBoxIsShown)
{
    // Both start at -1, a value no call here passes, so a responder that never ran cannot look
    // like a context of 0.
    int seen = -1;
    int offered = -1;
    {
        ScopedResponder answer([&](const Request& r) {
            // Read from inside the responder, the only moment at which the box counts as shown.
            seen = TQzMessageBox::Instance().HelpContext();
            offered = r.helpContext;
            return int(mrOk);
        });
        QzMessageBox(QStringLiteral("Aiuto"), MB_OK, 120);
        EXPECT_EQ(seen, 120);
        EXPECT_EQ(offered, 120);
        QzMessageBox(QStringLiteral("Niente aiuto"), MB_OK, 0);
        EXPECT_EQ(offered, 0);
    }
    EXPECT_EQ(TQzMessageBox::Instance().HelpContext(), 0);

    // Also after a box that failed.
    ScopedResponder failing([](const Request&) -> int { throw std::runtime_error("no display"); });
    // The context must be non-zero here, or the check for 0 that follows would pass even if the
    // failure had left it set.
    EXPECT_THROW(QzMessageBox(QStringLiteral("x"), MB_OK, 7), std::runtime_error);
    EXPECT_EQ(TQzMessageBox::Instance().HelpContext(), 0);
}

TEST_F(QzUMessagesTest, ExceptionFamily)
{
    try {
        throw EQzError(QStringLiteral("File di configurazione non definito"), 301);
    } catch (const EQzException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File di configurazione non definito"));
        EXPECT_EQ(e.ErrorCode(), 301);
        // The second code was not given, so it reads as 0.
        EXPECT_EQ(e.ErrorCode2(), 0);
    }
    const EQzConnectionError connection(QStringLiteral("Accesso negato"), 5, 12);
    EXPECT_EQ(connection.ErrorCode2(), 12);
    // EXPECT_THROW also accepts derived types, so these two lines check the inheritance and not
    // the exact class.
    EXPECT_THROW(throw EQzInternalError(QStringLiteral("classe errata")), EQzError);
    EXPECT_THROW(throw EQzConnectionError(QStringLiteral("x")), Exception);
}

TEST_F(QzUMessagesTest, ExceptionDisplayShowsTheText)
{
    TestSupport::MessageBoxRecorder boxes;
    // An exception box has the plain application title, the error icon and a single OK button.
    QzShowException(EQzError(QStringLiteral("Variabile inesistente (X)")));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Variabile inesistente (X)"));
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Tervalis"));
    EXPECT_EQ(boxes.Last().icon, Icon::Error);
    EXPECT_EQ(boxes.Last().buttons, QList<int>{mrOk});
}

}  // namespace

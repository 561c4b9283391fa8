// The parameter editor driven as a user would through the modal-run seam: the category tree, one control per
// parameter at its place, values kept across categories and saved by OK and Apply for the next manager, shared
// values editable by "ADMIN" only, refused values, the currency item index, the events, and a look at it. With
// TERVALIS_SCREENSHOT_DIR naming a folder the picture is kept there (run under Xvfb to see the real drawing).
#include "ParamManagerFixture.h"

#include "controls/DateEdit.h"
#include "framework/QzFParams.h"
#include "framework/QzUConfig.h"
#include "framework/QzUUtil.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// VRO 1.1.0: a category with a control of each type, a hidden and a read-only parameter, the currency format.
const char kEditorParams[] = R"(
    <Param Name="VRO_Nota" Category="Generale" Caption="Nota" Type="string" Default="-"
           Help="La nota stampata in testa alla scheda"/>
    <Param Name="VRO_Attivo" Category="Generale" Caption="Attivo" Type="boolean" Default="1" Help="Scheda attiva"/>
    <Param Name="VRO_Copie" Category="Generale" Caption="Copie" Type="integer" Default="2" Help="Copie da stampare"/>
    <Param Name="VRO_Colore" Category="Generale" Caption="Colore" Type="enum" ListValues="rosso;verde;blu"
           Default="verde" Help="Colore dell'intestazione"/>
    <Param Name="VRO_Scadenza" Category="Generale" Caption="Scadenza" Type="datetime" Default="46000"
           Help="Ultimo giorno utile"/>
    <Param Name="VRO_Nascosto" Category="Generale" Caption="Nascosto" Type="string" Visible="0"/>
    <Param Name="VRO_Fisso" Category="Stampa" Caption="Fisso" Type="string" ReadOnly="1" Default="x"/>
    <Param Name="QZP_NegCurrFormat" Category="Stampa" Caption="Valuta negativa" Type="enum"
           ListValues="-€ 1;€ -1;€ 1-" Default="1"/>)";

class ParamsEditorTest : public ParamManagerTest {
protected:
    void SetUp() override
    {
        ParamManagerTest::SetUp();
        Archive(7, "VRO", 1, 1, 0, 1, ArchivedApplication("VRO", "1.1.0", kEditorParams));
    }

    // A manager of QZ and VRO for the user, who is also the connection's user.
    std::unique_ptr<TQzParamManager> Editing(const char* user)
    {
        connection->UserName = QString::fromLatin1(user);
        return Manager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, user);
    }

    // Runs the editor of the manager; the driver gets it shown and active and returns the run's result.
    int Run(TQzParamManager& m, const std::function<int(TfmQzParams&)>& driver)
    {
        runs.Drive([&](QObject* window) {
            auto* editor = qobject_cast<TfmQzParams*>(window);
            EXPECT_NE(editor, nullptr);
            if (!editor)
                return 2;
            editor->show();
            editor->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
            return driver(*editor);
        });
        return m.ShowEditor();
    }

    static QTreeWidgetItem* Node(TfmQzParams& e, const char* code, const char* category)
    {
        for (QTreeWidgetItemIterator it(e.tvCategories); *it; ++it) {
            TQzCategNode node;
            if (TfmQzParams::NodeData(*it, node) && node.AppCode == QLatin1String(code)
                && node.Category == QLatin1String(category))
                return *it;
        }
        ADD_FAILURE() << "no node " << code << ";" << category;
        return nullptr;
    }
    // A click on the node, as the user chooses a category.
    static void Choose(TfmQzParams& e, const char* code, const char* category)
    {
        QTreeWidgetItem* item = Node(e, code, category);
        ASSERT_NE(item, nullptr);
        e.tvCategories->scrollToItem(item);
        QTest::mouseClick(e.tvCategories->viewport(), Qt::LeftButton, {},
                          e.tvCategories->visualItemRect(item).center());
    }
    template <class T>
    static T* Control(TfmQzParams& e, const char* name)
    {
        return e.sbWorkSpace->widget()->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }
    // Replaces the text of an edit box by typing.
    static void Retype(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        // Letters beyond ASCII go as the text of a key the keyboard has no code for.
        for (QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static void Step(TfmQzParams& e, bool forward)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &e,
                        forward ? Qt::Key_Down : Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    }
    static QString CurrentNode(TfmQzParams& e)
    {
        TQzCategNode node;
        return TfmQzParams::NodeData(e.tvCategories->currentItem(), node) ? node.AppCode + u';' + node.Category
                                                                             : QStringLiteral("<none>");
    }
    static int Click(QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        return button->window()->isVisible() ? 0 : qobject_cast<QDialog*>(button->window())->result();
    }

    // The user document of these users.
    void StoreUsers(const QString& users)
    {
        StoreUserDocument(QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n<UserMain>") + users
                          + QStringLiteral("</UserMain>"));
    }
    // The user document holding only MARIO's (U_7) values in VRO.
    void StoreMariosValues(const QString& params)
    {
        StoreUsers(QStringLiteral("<User Id=\"U_7\"><UserAppl Code=\"A_VRO\">") + params
                   + QStringLiteral("</UserAppl></User>"));
    }
    // The parameter as the next manager of the user loads it.
    std::unique_ptr<TQzParamManager> Loaded(const char* user)
    {
        auto m = Editing(user);
        m->LoadParameters(&m->Params());
        return m;
    }
    static const TQzXMLParam& ParamOf(TQzParamManager& m, const char* name)
    {
        return *m.Params().Items(m.Params().IndexOfName(QString::fromLatin1(name)));
    }

    // The text typed into a number box of the category by the user, who then presses OK. A text the box refuses
    // keeps the editor on it with the refusal, in Italian, and so do Apply and leaving the category; the editor is
    // then cancelled. `alsoDo` runs after the typing.
    void TypeIntoNumberBox(const char* user, const char* code, const char* category, const char* box,
                           const QString& typed, bool stored, const QString& refusal,
                           const std::function<void(TfmQzParams&)>& alsoDo = {})
    {
        TestSupport::MessageBoxRecorder boxes;
        auto m = Editing(user);
        Run(*m, [&](TfmQzParams& e) {
            Choose(e, code, category);
            QLineEdit* edit = Control<QLineEdit>(e, box);
            Retype(edit, typed);
            if (alsoDo)
                alsoDo(e);
            if (stored)
                return Click(e.buOk);
            EXPECT_EQ(Click(e.buOk), 0);
            EXPECT_EQ(boxes.Count(), 1);
            if (boxes.Count() > 0) {
                EXPECT_EQ(boxes.Last().text, refusal);
            }
            EXPECT_EQ(QApplication::focusWidget(), edit);
            EXPECT_EQ(edit->text(), typed);
            QTest::mouseClick(e.buApply, Qt::LeftButton);
            Step(e, true);
            EXPECT_EQ(boxes.Count(), 3);
            EXPECT_EQ(CurrentNode(e), QString::fromLatin1(code) + u';' + QString::fromLatin1(category));
            EXPECT_EQ(edit->text(), typed);
            return Click(e.buCancel);
        });
        if (stored) {
            EXPECT_EQ(boxes.Count(), 0);
        }
    }

    TestSupport::ModalRunRecorder runs;
};

TEST_F(ParamsEditorTest, TreeNavigationAndOneControlPerParameterInPlace)
{
    auto m = Editing("MARIO");
    EXPECT_EQ(Run(*m,
                  [&](TfmQzParams& e) {
                      EXPECT_EQ(e.windowTitle(), QStringLiteral("Impostazione parametri"));
                      // Applications at the top, categories below them at their depth, all expanded.
                      EXPECT_EQ(e.tvCategories->topLevelItemCount(), 2);
                      QTreeWidgetItem* qz = e.tvCategories->topLevelItem(0);
                      EXPECT_EQ(qz->text(0), QStringLiteral("Applicazione QZ"));
                      EXPECT_EQ(qz->childCount(), 2);
                      EXPECT_EQ(qz->child(0)->child(0)->text(0), QStringLiteral("Date e ore"));
                      EXPECT_EQ(qz->child(0)->child(0), Node(e, "QZ", "Date"));
                      EXPECT_TRUE(qz->child(0)->isExpanded());
                      EXPECT_EQ(CurrentNode(e), QStringLiteral("<none>"));
                      EXPECT_FALSE(e.buApply->isEnabled());
                      EXPECT_TRUE(e.meHelp->toPlainText().isEmpty());

                      // The category actions: with no node the last / first one, then one step in tree order.
                      Step(e, false);
                      EXPECT_EQ(CurrentNode(e), QStringLiteral("VRO;Stampa"));
                      Step(e, false);
                      EXPECT_EQ(CurrentNode(e), QStringLiteral("VRO;Date"));
                      e.tvCategories->setCurrentItem(nullptr);
                      Step(e, true);
                      EXPECT_EQ(CurrentNode(e), QStringLiteral("QZ;"));
                      Step(e, true);
                      EXPECT_EQ(CurrentNode(e), QStringLiteral("QZ;Generale"));

                      Choose(e, "VRO", "Generale");
                      EXPECT_EQ(CurrentNode(e), QStringLiteral("VRO;Generale"));
                      QWidget* box = e.sbWorkSpace->widget();
                      const char* const names[] = {"VRO_Versione", "VRO_Nota",   "VRO_Attivo",
                                                   "VRO_Copie",    "VRO_Colore", "VRO_Scadenza"};
                      QList<QWidget*> controls;
                      for (QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                          if (TQzParamManager::ParamOfControl(w))
                              controls.append(w);
                      EXPECT_EQ(controls.size(), 6);  // the hidden one has none
                      if (controls.size() != 6)
                          return Click(e.buCancel);
                      int y = 8;
                      for (int i = 0; i < 6; ++i) {
                          SCOPED_TRACE(names[i]);
                          QWidget* c = controls[i];
                          EXPECT_EQ(c->objectName(), QString::fromLatin1(names[i]));
                          EXPECT_EQ(TQzParamManager::ParamOfControl(c)->Name, c->objectName());
                          if (qobject_cast<QCheckBox*>(c)) {
                              EXPECT_EQ(c->geometry().topLeft(), QPoint(8, y + 4));
                              EXPECT_EQ(c->width(), e.sbWorkSpace->viewport()->width() - 20);
                          } else {
                              EXPECT_EQ(c->geometry().topLeft(), QPoint(160, y));
                              auto* label = box->findChild<QLabel*>(QStringLiteral("lb") + c->objectName());
                              EXPECT_NE(label, nullptr);
                              if (label) {
                                  EXPECT_EQ(label->pos(), QPoint(8, y + 4));
                                  EXPECT_EQ(label->text(), TQzParamManager::ParamOfControl(c)->Caption);
                              }
                          }
                          y += c->height() + 6;
                      }
                      // The values put in, each by its control.
                      EXPECT_EQ(Control<QLineEdit>(e, "VRO_Nota")->text(), QStringLiteral("mia"));
                      EXPECT_TRUE(Control<QCheckBox>(e, "VRO_Attivo")->isChecked());
                      EXPECT_EQ(Control<QCheckBox>(e, "VRO_Attivo")->text(), QStringLiteral("Attivo"));
                      EXPECT_EQ(Control<QLineEdit>(e, "VRO_Copie")->text(), QStringLiteral("2"));
                      auto* colour = Control<QComboBox>(e, "VRO_Colore");
                      EXPECT_FALSE(colour->isEditable());
                      EXPECT_EQ(colour->count(), 3);
                      EXPECT_EQ(colour->currentText(), QStringLiteral("verde"));
                      EXPECT_EQ(Control<TDateEdit>(e, "VRO_Scadenza")->GetDate(), 46000.0);
                      // The first control has the focus; entering another shows its help.
                      EXPECT_EQ(QApplication::focusWidget(), controls[0]);
                      EXPECT_FALSE(e.buApply->isEnabled());
                      QTest::mouseClick(Control<QLineEdit>(e, "VRO_Copie"), Qt::LeftButton);
                      EXPECT_EQ(e.meHelp->toPlainText(), QStringLiteral("Copie da stampare"));
                      // Any change enables Apply.
                      Control<QCheckBox>(e, "VRO_Attivo")->setFocus();
                      QTest::keyClick(Control<QCheckBox>(e, "VRO_Attivo"), Qt::Key_Space);
                      EXPECT_FALSE(Control<QCheckBox>(e, "VRO_Attivo")->isChecked());
                      EXPECT_TRUE(e.buApply->isEnabled());
                      EXPECT_EQ(Click(e.buCancel), 2);
                      // Closing frees the controls.
                      EXPECT_TRUE(box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
                      return e.result();
                  }),
              2);
}

TEST_F(ParamsEditorTest, ValuesOfTwoCategoriesSavedByOkAreReadBackForTheSameUserOnly)
{
    const QString typed = QStringLiteral("a & b < c è");
    auto m = Editing("MARIO");
    EXPECT_EQ(Run(*m,
                  [&](TfmQzParams& e) {
                      Choose(e, "VRO", "Generale");
                      Retype(Control<QLineEdit>(e, "VRO_Nota"), typed);
                      Retype(Control<QLineEdit>(e, "VRO_Copie"), QStringLiteral("5"));
                      Step(e, true);  // Date e ore
                      Step(e, true);  // Stampa
                      EXPECT_EQ(CurrentNode(e), QStringLiteral("VRO;Stampa"));
                      auto* format = Control<QComboBox>(e, "QZP_NegCurrFormat");
                      EXPECT_EQ(format->currentIndex(), 1);  // the stored item index
                      EXPECT_FALSE(Control<QLineEdit>(e, "VRO_Fisso")->isEnabled());
                      format->setFocus();
                      QTest::keyClick(format, Qt::Key_Down);
                      EXPECT_EQ(format->currentIndex(), 2);
                      // Back in the first category its values are still there.
                      Choose(e, "VRO", "Generale");
                      EXPECT_EQ(Control<QLineEdit>(e, "VRO_Nota")->text(), typed);
                      EXPECT_EQ(Control<QLineEdit>(e, "VRO_Copie")->text(), QStringLiteral("5"));
                      return Click(e.buOk);
                  }),
              1);

    auto again = Editing("MARIO");
    again->LoadParameters(&again->Params());
    EXPECT_EQ(ValueOf(*again, "VRO_Nota"), EscapeEntities(typed));
    EXPECT_EQ(ValueOf(*again, "VRO_Copie"), QStringLiteral("5"));
    EXPECT_EQ(ValueOf(*again, "QZP_NegCurrFormat"), QStringLiteral("2"));
    // The escaped text comes back as typed.
    EXPECT_EQ(Run(*again,
                  [&](TfmQzParams& e) {
                      Choose(e, "VRO", "Generale");
                      EXPECT_EQ(Control<QLineEdit>(e, "VRO_Nota")->text(), typed);
                      return Click(e.buCancel);
                  }),
              2);

    auto luigi = Editing("LUIGI");
    luigi->LoadParameters(&luigi->Params());
    EXPECT_EQ(ValueOf(*luigi, "VRO_Nota"), QStringLiteral("-"));
    EXPECT_EQ(ValueOf(*luigi, "VRO_Copie"), QStringLiteral("2"));
}

TEST_F(ParamsEditorTest, SharedValuesAreEditableByAdminOnly)
{
    const struct {
        const char* user;
        bool editable;
    } cases[] = {{"ADMIN", true}, {"admin", true}, {"MARIO", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        auto m = Editing(c.user);
        Run(*m, [&](TfmQzParams& e) {
            Choose(e, "QZ", "Generale");
            QLineEdit* tries = Control<QLineEdit>(e, "QZP_TransTry");
            EXPECT_EQ(tries->isEnabled(), c.editable);
            EXPECT_EQ(Control<QCheckBox>(e, "Flag")->isEnabled(), c.editable);
            Choose(e, "VRO", "Generale");
            EXPECT_TRUE(Control<QLineEdit>(e, "VRO_Nota")->isEnabled());
            return Click(e.buCancel);
        });
    }

    // What ADMIN saves every user reads.
    auto admin = Editing("ADMIN");
    Run(*admin, [&](TfmQzParams& e) {
        Choose(e, "QZ", "Generale");
        Retype(Control<QLineEdit>(e, "QZP_TransTry"), QStringLiteral("7"));
        return Click(e.buOk);
    });
    auto luigi = Editing("LUIGI");
    luigi->LoadParameters(&luigi->Params());
    EXPECT_EQ(ValueOf(*luigi, "QZP_TransTry"), QStringLiteral("7"));
}

TEST_F(ParamsEditorTest, ApplySavesAndGreysItselfAndAFailedSaveKeepsTheMarks)
{
    TestSupport::MessageBoxRecorder boxes;
    auto m = Editing("MARIO");
    Run(*m, [&](TfmQzParams& e) {
        Choose(e, "VRO", "Generale");
        Retype(Control<QLineEdit>(e, "VRO_Copie"), QStringLiteral("4"));
        EXPECT_TRUE(e.buApply->isEnabled());
        QTest::mouseClick(e.buApply, Qt::LeftButton);
        EXPECT_FALSE(e.buApply->isEnabled());
        EXPECT_TRUE(e.isVisible());
        auto reader = Editing("MARIO");
        reader->LoadParameters(&reader->Params());
        EXPECT_EQ(ValueOf(*reader, "VRO_Copie"), QStringLiteral("4"));

        // No USER row of the version: the error, Apply still there to try again, the value still marked.
        QzGlobalValues().SetValue(QStringLiteral("UserParamVer"), QStringLiteral("1.0.1"));
        Retype(Control<QLineEdit>(e, "VRO_Copie"), QStringLiteral("6"));
        QTest::mouseClick(e.buApply, Qt::LeftButton);
        EXPECT_EQ(boxes.Count(), 1);
        if (boxes.Count() > 0) {
            EXPECT_EQ(boxes.Last().text, QStringLiteral("USER versione 1.0.1 non presente nel database"));
        }
        EXPECT_TRUE(e.buApply->isEnabled());
        EXPECT_EQ(ValueOf(*m, "VRO_Copie"), QStringLiteral("6"));
        EXPECT_TRUE(ModifiedOf(*m, "VRO_Copie"));
        return Click(e.buCancel);
    });
    EXPECT_EQ(boxes.Count(), 1);
}

TEST_F(ParamsEditorTest, ARefusedValueKeepsTheEditorAndTheCategoryOnItsControl)
{
    TestSupport::MessageBoxRecorder boxes;
    auto m = Editing("MARIO");
    m->OnCheckValue = [](QWidget* control, TQzXMLParam* param, bool& canContinue) {
        bool number = false;
        if (param->Name == QLatin1String("VRO_Copie"))
            qobject_cast<QLineEdit*>(control)->text().toInt(&number);
        canContinue = number || param->Name != QLatin1String("VRO_Copie");
    };
    EXPECT_EQ(Run(*m,
                  [&](TfmQzParams& e) {
                      Choose(e, "VRO", "Generale");
                      QLineEdit* copies = Control<QLineEdit>(e, "VRO_Copie");
                      Retype(copies, QStringLiteral("tre"));
                      QTest::mouseClick(Control<QLineEdit>(e, "VRO_Nota"), Qt::LeftButton);
                      EXPECT_EQ(Click(e.buOk), 0);
                      EXPECT_EQ(boxes.Count(), 1);
                      if (boxes.Count() > 0) {
                          EXPECT_EQ(boxes.Last().text, QStringLiteral("Valore non ammesso (Copie)"));
                      }
                      EXPECT_EQ(QApplication::focusWidget(), copies);
                      // Leaving the category is refused the same way.
                      Step(e, true);
                      EXPECT_EQ(boxes.Count(), 2);
                      EXPECT_EQ(CurrentNode(e), QStringLiteral("VRO;Generale"));
                      EXPECT_EQ(Control<QLineEdit>(e, "VRO_Copie"), copies);
                      Retype(copies, QStringLiteral("3"));
                      return Click(e.buOk);
                  }),
              1);
    EXPECT_EQ(boxes.Count(), 2);
    auto again = Editing("MARIO");
    again->LoadParameters(&again->Params());
    EXPECT_EQ(ValueOf(*again, "VRO_Copie"), QStringLiteral("3"));
}

// Stored datetimes as the editor shows, keeps and changes them. A day count with a full stop or a comma shows its
// day; left alone it stays stored as it was, time and all, and another day typed keeps its time. One that is no date
// (outside the calendar, or no number) shows no date, stays stored as it was, and gives way to a day typed.
TEST_F(ParamsEditorTest, StoredDatetimesKeepTheirTimeAndStayAsStoredWhenLeftAlone)
{
    const TDateTime typed = EncodeDate(2026, 3, 1);
    const struct {
        const char* stored;
        TDateTime shown;  // the day the date edit shows; EmptyDate for none
        double read;      // the typed value the connection gets (0 for none)
        double retyped;   // the value once 01/03/2026 is typed over it
    } cases[] = {
        {"46086.75", 46086, 46086.75, typed + 0.75},
        {"46086,75", 46086, 46086.75, typed + 0.75},
        {"46086", 46086, 46086, typed},
        {" 46086.5 ", 46086, 46086.5, typed + 0.5},
        {"3000000", EmptyDate, 0, typed},
        {"-700000,25", EmptyDate, 0, typed},
        {"domani", EmptyDate, 0, typed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString stored = QString::fromLatin1(c.stored);
        StoreMariosValues(QStringLiteral("<UserParam Name=\"VRO_Scadenza\">") + stored
                          + QStringLiteral("</UserParam>"));
        // Another value of the category changed and saved: the date left alone.
        auto m = Editing("MARIO");
        EXPECT_EQ(Run(*m,
                      [&](TfmQzParams& e) {
                          Choose(e, "VRO", "Generale");
                          EXPECT_EQ(Control<TDateEdit>(e, "VRO_Scadenza")->GetDate(), c.shown);
                          Retype(Control<QLineEdit>(e, "VRO_Nota"), QStringLiteral("toccata"));
                          return Click(e.buOk);
                      }),
                  1);
        auto back = Loaded("MARIO");
        EXPECT_EQ(ValueOf(*back, "VRO_Nota"), QStringLiteral("toccata"));
        EXPECT_EQ(ValueOf(*back, "VRO_Scadenza"), stored);
        EXPECT_EQ(ParamValueAsVariant(ParamOf(*back, "VRO_Scadenza")), QVariant(c.read));

        // Another day typed into the date edit.
        EXPECT_EQ(Run(*back,
                      [&](TfmQzParams& e) {
                          Choose(e, "VRO", "Generale");
                          auto* date = Control<TDateEdit>(e, "VRO_Scadenza");
                          QTest::mouseClick(date, Qt::LeftButton);
                          date->deselect();
                          date->setCursorPosition(0);
                          QTest::keyClicks(date, QStringLiteral("01032026"));
                          EXPECT_EQ(date->GetDate(), typed);
                          return Click(e.buOk);
                      }),
                  1);
        auto again = Loaded("MARIO");
        double day = 0;
        EXPECT_TRUE(ParamDateTimeValue(ValueOf(*again, "VRO_Scadenza"), day));
        EXPECT_EQ(day, c.retyped);
        EXPECT_EQ(ParamValueAsVariant(ParamOf(*again, "VRO_Scadenza")), QVariant(c.retyped));
    }
}

// An integer parameter's box takes a whole number of 32 bits, decimal, with or without a sign; blanks around it
// are dropped. Anything else is refused at the box, in Italian, with the text left there, and nothing is saved:
// the connection reading the value would fail.
TEST_F(ParamsEditorTest, AnIntegerThatIsNoWholeNumberIsRefusedAtItsBox)
{
    const QString refusal =
        QStringLiteral("Valore non ammesso (Copie): indicare un numero intero da -2147483648 a 2147483647");
    const struct {
        const char* typed;
        const char* stored;  // null: refused
    } cases[] = {
        {"abc", nullptr},         {"7,5", nullptr},     {"7.5", nullptr},       {"4294967301", nullptr},
        {"2147483648", nullptr},  {"-2147483649", nullptr}, {"", nullptr},      {"-", nullptr},
        {"1 000", nullptr},       {"0x10", nullptr},    {"$10", nullptr},       {"7 a", nullptr},
        {" 7 ", "7"},             {"+12", "+12"},       {"007", "007"},         {"-2147483648", "-2147483648"},
        {"2147483647", "2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        StoreMariosValues({});
        const QString typed = QString::fromLatin1(c.typed);
        TypeIntoNumberBox("MARIO", "VRO", "Generale", "VRO_Copie", typed, c.stored != nullptr, refusal,
                          [](TfmQzParams& e) { Retype(Control<QLineEdit>(e, "VRO_Nota"), QStringLiteral("toccata")); });
        auto back = Loaded("MARIO");
        EXPECT_EQ(ValueOf(*back, "VRO_Nota"), c.stored ? QStringLiteral("toccata") : QStringLiteral("-"));
        const QString stored = c.stored ? QString::fromLatin1(c.stored) : QStringLiteral("2");
        EXPECT_EQ(ValueOf(*back, "VRO_Copie"), stored);
        EXPECT_EQ(ParamValueAsVariant(ParamOf(*back, "VRO_Copie")), QVariant(stored.toInt()));
    }

    // A shared value stored unreadable stays as it is in a box the user cannot change, and blocks nothing.
    StoreUsers(QStringLiteral("<User Id=\"U_ADMIN_A_QZ\"><UserAppl Code=\"A_QZ\">"
                              "<UserParam Name=\"QZP_TransTry\">tre</UserParam></UserAppl></User>"));
    TestSupport::MessageBoxRecorder boxes;
    auto m = Editing("MARIO");
    EXPECT_EQ(Run(*m,
                  [&](TfmQzParams& e) {
                      Choose(e, "QZ", "Generale");
                      EXPECT_FALSE(Control<QLineEdit>(e, "QZP_TransTry")->isEnabled());
                      Choose(e, "VRO", "Generale");
                      Retype(Control<QLineEdit>(e, "VRO_Copie"), QStringLiteral("4"));
                      return Click(e.buOk);
                  }),
              1);
    EXPECT_EQ(boxes.Count(), 0);
    auto back = Loaded("MARIO");
    EXPECT_EQ(ValueOf(*back, "QZP_TransTry"), QStringLiteral("tre"));
    EXPECT_EQ(ValueOf(*back, "VRO_Copie"), QStringLiteral("4"));
}

// A real parameter's box takes a number with a comma or a full stop before the fraction, the other one grouping
// thousands before it; the text is stored as typed (blanks around dropped) and read as that number. Anything else
// is refused at the box, in Italian, with the text left there, and nothing is saved.
TEST_F(ParamsEditorTest, ARealIsStoredAsTypedOrRefusedAtItsBox)
{
    const QString refusal = QStringLiteral("Valore non ammesso (Peso): indicare un numero");
    const struct {
        const char* typed;
        const char* stored;  // null: refused
        double read;
    } cases[] = {
        {"12,5", "12,5", 12.5},       {"1.234,56", "1.234,56", 1234.56}, {"0.1", "0.1", 0.1},
        {"2.5", "2.5", 2.5},          {" -3 ", "-3", -3},                {"1,234.5", "1,234.5", 1234.5},
        {"abc", nullptr, 2.5},        {"", nullptr, 2.5},                {"1.234.567", nullptr, 2.5},
        {"12.34,5", nullptr, 2.5},    {"1,5,", nullptr, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        StoreUsers({});
        TypeIntoNumberBox("ADMIN", "QZ", "Stampa", "Peso", QString::fromLatin1(c.typed), c.stored != nullptr,
                          refusal);
        auto back = Loaded("ADMIN");
        EXPECT_EQ(ValueOf(*back, "Peso"), QString::fromLatin1(c.stored ? c.stored : "2,5"));
        EXPECT_EQ(ParamValueAsVariant(ParamOf(*back, "Peso")), QVariant(c.read));
    }
}

// A text of blanks typed into a string's box is saved as itself and shown again so.
TEST_F(ParamsEditorTest, ATextOfBlanksIsSavedAsTyped)
{
    auto m = Editing("MARIO");
    EXPECT_EQ(Run(*m,
                  [&](TfmQzParams& e) {
                      Choose(e, "VRO", "Generale");
                      Retype(Control<QLineEdit>(e, "VRO_Nota"), QStringLiteral("  "));
                      return Click(e.buOk);
                  }),
              1);
    auto again = Loaded("MARIO");
    EXPECT_EQ(ValueOf(*again, "VRO_Nota"), QStringLiteral("  "));
    EXPECT_EQ(Run(*again,
                  [&](TfmQzParams& e) {
                      Choose(e, "VRO", "Generale");
                      EXPECT_EQ(Control<QLineEdit>(e, "VRO_Nota")->text(), QStringLiteral("  "));
                      return Click(e.buCancel);
                  }),
              2);
}

TEST_F(ParamsEditorTest, EventsSkipFillReadAndWriteForTheManager)
{
    auto m = Editing("MARIO");
    QStringList made;
    m->BeforeCreateCtrl = [](TQzXMLParam* param, bool& canContinue) {
        canContinue = param->Name != QLatin1String("VRO_Attivo");
    };
    m->AfterCreateCtrl = [&](QWidget* control, TQzXMLParam* param) {
        EXPECT_EQ(TQzParamManager::ParamOfControl(control), param);
        made.append(param->Name);
    };
    m->OnFillListParam = [](QWidget* control, TQzXMLParam*, bool& useDefault) {
        qobject_cast<QComboBox*>(control)->addItems({QStringLiteral("giallo"), QStringLiteral("verde")});
        useDefault = false;
    };
    m->OnReadParam = [](QWidget* control, TQzXMLParam* param, bool& useDefault) {
        if (param->Name == QLatin1String("VRO_Nota")) {
            qobject_cast<QLineEdit*>(control)->setText(QStringLiteral("dal gestore"));
            useDefault = false;
        }
    };
    m->OnWriteParam = [](QWidget*, TQzXMLParam* param, bool& useDefault) {
        if (param->Name == QLatin1String("VRO_Nota")) {
            param->SetValue(QStringLiteral("scritto dal gestore"));
            useDefault = false;
        }
    };
    Run(*m, [&](TfmQzParams& e) {
        Choose(e, "VRO", "Generale");
        EXPECT_EQ(Control<QCheckBox>(e, "VRO_Attivo"), nullptr);
        EXPECT_EQ(made, QStringList({QStringLiteral("VRO_Versione"), QStringLiteral("VRO_Nota"),
                                     QStringLiteral("VRO_Copie"), QStringLiteral("VRO_Colore"),
                                     QStringLiteral("VRO_Scadenza")}));
        auto* colour = Control<QComboBox>(e, "VRO_Colore");
        EXPECT_EQ(colour->count(), 2);
        EXPECT_EQ(colour->currentIndex(), 1);
        EXPECT_EQ(Control<QLineEdit>(e, "VRO_Nota")->text(), QStringLiteral("dal gestore"));
        return Click(e.buOk);
    });
    auto again = Editing("MARIO");
    again->LoadParameters(&again->Params());
    EXPECT_EQ(ValueOf(*again, "VRO_Nota"), QStringLiteral("scritto dal gestore"));
}

TEST_F(ParamsEditorTest, AControlOfAnotherKindIsNotSupported)
{
    TestSupport::MessageBoxRecorder boxes;
    auto m = Editing("MARIO");
    // A handler that puts a control of its own in the work space for a parameter.
    m->AfterCreateCtrl = [](QWidget* control, TQzXMLParam* param) {
        if (param->Name != QLatin1String("VRO_Copie"))
            return;
        auto* spin = new QSpinBox(control->parentWidget());
        TQzParamManager::SetParamOfControl(spin, param);
    };
    Run(*m, [&](TfmQzParams& e) {
        Choose(e, "VRO", "Generale");
        EXPECT_EQ(Click(e.buOk), 0);
        return Click(e.buCancel);
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Controllo QSpinBox non supportato"));

    QSpinBox spin;
    TQzXMLParam param;
    try {
        m->PutValue(&spin, &param);
        ADD_FAILURE() << "no error";
    } catch (const EQzInternalError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Controllo QSpinBox non supportato"));
    }
}

// The conversions need no database.
using ParamControlTest = FrameworkTest;

TEST_F(ParamControlTest, ValuesIntoControlsAndBack)
{
    TQzParamManager m;
    const struct {
        const char* kind;
        const char* name;
        const char* value;
        const char* shown;  // what the control shows
        const char* taken;  // what the parameter gets back
    } cases[] = {
        {"combo", "QZP_NegCurrFormat", "2", "2", "2"},
        {"combo", "QZP_CurrencyFormat", "x", "0", "0"},
        {"combo", "Colore", "b &amp; c", "1", "b &amp; c"},
        {"combo", "Colore", "zz", "-1", ""},
        {"check", "Flag", "1", "1", "1"},
        {"check", "Flag", "2", "0", "0"},
        {"edit", "Nota", "a &lt; b è", "a < b è", "a &lt; b &egrave;"},
        {"date", "Inizio", "46000", "46000", "46000"},
        // The day shown, the stored value with its time kept; one that is no date shows none and stays.
        {"date", "Inizio", "46086.75", "46086", "46086.75"},
        {"date", "Inizio", "46086,75", "46086", "46086,75"},
        {"date", "Inizio", "3000000", "0", "3000000"},
        {"date", "Inizio", "abc", "0", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.value);
        std::unique_ptr<QWidget> control;
        const QString kind = QString::fromLatin1(c.kind);
        if (kind == QLatin1String("combo")) {
            auto* combo = new QComboBox;
            combo->addItems({QStringLiteral("a"), QStringLiteral("b & c"), QStringLiteral("d")});
            control.reset(combo);
        } else if (kind == QLatin1String("check")) {
            control = std::make_unique<QCheckBox>();
        } else if (kind == QLatin1String("edit")) {
            control = std::make_unique<QLineEdit>();
        } else {
            control = std::make_unique<TDateEdit>();
        }
        TQzXMLParam param;
        param.Name = QString::fromLatin1(c.name);
        param.Value = QString::fromUtf8(c.value);
        m.PutValue(control.get(), &param);
        QString shown;
        if (auto* combo = qobject_cast<QComboBox*>(control.get()))
            shown = QString::number(combo->currentIndex());
        else if (auto* check = qobject_cast<QCheckBox*>(control.get()))
            shown = check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        else if (auto* date = qobject_cast<TDateEdit*>(control.get()))
            shown = QString::number(date->GetDate());
        else
            shown = qobject_cast<QLineEdit*>(control.get())->text();
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        m.TakeValue(control.get(), &param);
        EXPECT_EQ(param.Value, QString::fromUtf8(c.taken));
    }
}

TEST_F(ParamsEditorTest, TheEditorAsTheUserSeesIt)
{
    auto m = Editing("MARIO");
    Run(*m, [&](TfmQzParams& e) {
        e.resize(620, 420);
        Choose(e, "VRO", "Generale");
        QTest::mouseClick(Control<QLineEdit>(e, "VRO_Nota"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(e.meHelp->toPlainText(), QStringLiteral("La nota stampata in testa alla scheda"));
        // Every label ends before the controls' column.
        const QList<QLabel*> labels =
            e.sbWorkSpace->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(labels.size(), 5);
        for (QLabel* label : labels) {
            EXPECT_TRUE(label->isVisible()) << label->text().toStdString();
            EXPECT_LT(label->geometry().right(), 160) << label->text().toStdString();
        }
        const QImage shot = e.grab().toImage();
        static QTemporaryDir fallback;
        const QString folder = qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR")
                                   ? qEnvironmentVariable("TERVALIS_SCREENSHOT_DIR")
                                   : fallback.path();
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/params_editor.png")));
        // The whole screen as well, as the window system shows it.
        if (qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/params_editor_screen.png"));
        return Click(e.buCancel);
    });
}

}  // namespace

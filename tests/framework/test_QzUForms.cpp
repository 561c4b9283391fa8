/*
 * Checks how an open window is looked up by its class and how the focus finds its first usable
 * control. The lookup tests use small windows that enter and leave the screen's list with their
 * lifetime. The focus tests build a column of controls, show the window, since hidden controls do
 * not count, and then compare the window's focus widget with the expected one. The last test
 * covers a search in a scroll area that returns the control without focusing it.
 */
#include "framework/QzUForms.h"

#include "FrameworkTest.h"
#include "platform/Screen.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Windows enter the screen's list while they live.
class FormBase : public QWidget {
    Q_OBJECT
public:
    FormBase() { Screen::AddForm(this); }
    ~FormBase() override { Screen::RemoveForm(this); }
};

// Needs its own Q_OBJECT: without it FormDerived::staticMetaObject would be the one inherited from
// FormBase, and the two classes could not be told apart.
class FormDerived : public FormBase {
    Q_OBJECT
};

using FormsTest = FrameworkTest;

TEST_F(FormsTest, OnlyTheExactClassIsFound)
{
    auto derived = std::make_unique<FormDerived>();
    EXPECT_EQ(FindFormOfClass<FormBase>(), nullptr);
    EXPECT_EQ(FindFormOfClass(FormBase::staticMetaObject), nullptr);
    EXPECT_EQ(FindFormOfClass<FormDerived>(), derived.get());
    EXPECT_EQ(FindFormOfClass(FormDerived::staticMetaObject), derived.get());

    // The derived window is still first in the list here, so the search has to pass over it to
    // reach the base one.
    auto base = std::make_unique<FormBase>();
    EXPECT_EQ(FindFormOfClass<FormBase>(), base.get());
    base.reset();
    EXPECT_EQ(FindFormOfClass<FormBase>(), nullptr);
}

TEST_F(FormsTest, TheFirstWindowInTheScreensListIsFound)
{
    auto first = std::make_unique<FormBase>();
    auto second = std::make_unique<FormBase>();
    EXPECT_EQ(FindFormOfClass<FormBase>(), first.get());
    first.reset();
    EXPECT_EQ(FindFormOfClass<FormBase>(), second.get());
    // A widget that is no window of the list is not found.
    QWidget stray;
    EXPECT_EQ(FindFormOfClass<QWidget>(), nullptr);
}

// A shown window with a column of controls.
class Form {
public:
    Form()
    {
        window.setObjectName(QStringLiteral("form"));
        layout = new QVBoxLayout(&window);
    }
    // Without a parent the control joins the window's column; with one it is only made a child,
    // and the caller sees to its layout. Either way the parent deletes it.
    template <class T>
    T* Add(QWidget* parent = nullptr)
    {
        auto* w = new T(parent ? parent : &window);
        if (!parent)
            layout->addWidget(w);
        return w;
    }
    void Show() { window.show(); }
    // Gives the child that last had setFocus called on it, even if the window is not the active
    // one, so the tests do not depend on activation.
    QWidget* Focused() const { return window.focusWidget(); }

    QWidget window;
    QVBoxLayout* layout;
};

// Walks past each kind of unusable control. The edit inside the frame could take the focus itself,
// but the frame is no tab stop and so is not entered.
TEST_F(FormsTest, TheFirstShownEnabledTabStopControlIsFocused)
{
    Form form;
    auto* disabled = form.Add<QLineEdit>();
    disabled->setEnabled(false);
    auto* hidden = form.Add<QLineEdit>();
    hidden->hide();
    auto* label = form.Add<QLabel>();  // no tab stop
    auto* panel = form.Add<QFrame>();  // no tab stop, though it holds an edit
    auto* inPanel = new QLineEdit(panel);
    auto* usable = form.Add<QLineEdit>();
    form.Show();
    Q_UNUSED(label);
    Q_UNUSED(inPanel);

    EXPECT_NO_THROW(FocusFirstControl(&form.window));
    EXPECT_EQ(form.Focused(), usable);
}

TEST_F(FormsTest, AGroupBoxLeadsToItsFirstControl)
{
    Form form;
    auto* group = form.Add<QGroupBox>();
    // Makes the group a tab stop, so the search stops at it and goes on to its content instead of
    // taking the edit that follows.
    group->setFocusPolicy(Qt::TabFocus);
    auto* groupLayout = new QVBoxLayout(group);
    auto* inner = new QLineEdit(group);
    groupLayout->addWidget(inner);
    form.Add<QLineEdit>();
    form.Show();

    FocusFirstControl(&form.window);
    EXPECT_EQ(form.Focused(), inner);
}

TEST_F(FormsTest, TheTabOrderDecidesNotTheCreationOrder)
{
    Form form;
    auto* first = form.Add<QLineEdit>();
    auto* second = form.Add<QLineEdit>();
    form.Add<QLineEdit>();
    // Puts the first edit after the second in the focus chain, which becomes second, first, third.
    QWidget::setTabOrder(second, first);
    form.Show();
    FocusFirstControl(&form.window);
    EXPECT_EQ(form.Focused(), second);
}

TEST_F(FormsTest, AnEnabledControlInsideAHiddenParentIsRevealedAndFocused)
{
    Form form;
    form.Add<QLineEdit>();
    auto* panel = form.Add<QFrame>();
    auto* edit = new QLineEdit(panel);
    form.Show();
    // Hiding the panel leaves the edit invisible only through its parent. Naming the edit as the
    // target shows the panel again; a hidden container passed as the target itself stays hidden.
    panel->hide();

    EXPECT_NO_THROW(FocusFirstControl(edit));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(form.Focused(), edit);
}

TEST_F(FormsTest, AControlOnAnotherPageOpensThatPage)
{
    Form form;
    auto* tabs = form.Add<QTabWidget>();
    auto* page1 = new QWidget;
    new QLineEdit(page1);
    auto* page2 = new QWidget;
    auto* edit = new QLineEdit(page2);
    tabs->addTab(page1, QStringLiteral("Uno"));
    tabs->addTab(page2, QStringLiteral("Due"));
    form.Show();
    ASSERT_EQ(tabs->currentWidget(), page1);

    FocusFirstControl(edit);
    EXPECT_EQ(tabs->currentWidget(), page2);
    // Showing the page widget alone would leave the bar on tab 0, so the bar is checked apart from
    // the page.
    EXPECT_EQ(tabs->tabBar()->currentIndex(), 1) << "the tab bar shows the page that is open";
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(page2->isVisible());
    EXPECT_FALSE(page1->isVisible());
    EXPECT_EQ(form.Focused(), edit);

    // A tab widget leads to the controls of its open page.
    FocusFirstControl(&form.window);
    EXPECT_EQ(form.Focused(), edit);
}

// The focus is set on another edit first, so a wrong move would show. The panel holds a usable
// edit, which leaves its own disabled or hidden state as the reason to do nothing.
TEST_F(FormsTest, NothingHappensForAHiddenDisabledOrMissingContainer)
{
    Form form;
    auto* start = form.Add<QLineEdit>();
    auto* panel = form.Add<QFrame>();
    auto* edit = new QLineEdit(panel);
    form.Show();
    start->setFocus();
    ASSERT_EQ(form.Focused(), start);

    EXPECT_NO_THROW(FocusFirstControl(nullptr));
    panel->setEnabled(false);
    FocusFirstControl(panel);
    EXPECT_EQ(form.Focused(), start);
    panel->setEnabled(true);
    panel->hide();
    FocusFirstControl(panel);
    EXPECT_EQ(form.Focused(), start);
    EXPECT_FALSE(panel->isVisible());
    Q_UNUSED(edit);
}

TEST_F(FormsTest, AContainerWithoutControlsIsItsOwnTarget)
{
    Form form;
    auto* start = form.Add<QLineEdit>();
    auto* empty = form.Add<QFrame>();
    // The frame has no child to lead to, so it must accept the focus itself.
    empty->setFocusPolicy(Qt::StrongFocus);
    form.Show();
    start->setFocus();
    FocusFirstControl(empty);
    EXPECT_EQ(form.Focused(), empty);
}

TEST_F(FormsTest, ADisabledControlIsNeverFocusedNorRaises)
{
    Form form;
    auto* start = form.Add<QLineEdit>();
    auto* panel = form.Add<QFrame>();
    auto* edit = new QLineEdit(panel);
    edit->setEnabled(false);
    form.Show();
    start->setFocus();
    panel->hide();
    EXPECT_NO_THROW(FocusFirstControl(edit));
    EXPECT_EQ(form.Focused(), start);
}

TEST_F(FormsTest, FirstFocusableInScrollBox)
{
    EXPECT_EQ(FirstFocusableInScrollBox(nullptr), nullptr);
    QScrollArea box;
    EXPECT_EQ(FirstFocusableInScrollBox(&box), nullptr);  // no content
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    box.setWidget(content);
    box.setWidgetResizable(true);
    EXPECT_EQ(FirstFocusableInScrollBox(&box), nullptr);  // no controls

    layout->addWidget(new QLabel(QStringLiteral("Parametro"), content));
    auto* disabled = new QLineEdit(content);
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    auto* hidden = new QLineEdit(content);
    hidden->hide();
    layout->addWidget(hidden);
    box.show();
    EXPECT_EQ(FirstFocusableInScrollBox(&box), nullptr);  // none can take the focus

    auto* group = new QGroupBox(content);
    auto* groupLayout = new QVBoxLayout(group);
    auto* nested = new QLineEdit(group);
    groupLayout->addWidget(nested);
    layout->addWidget(group);
    auto* after = new QLineEdit(content);
    layout->addWidget(after);
    // Children added to a parent that is already visible stay hidden until they are shown, and a
    // hidden control would be skipped.
    group->show();
    after->show();
    EXPECT_EQ(FirstFocusableInScrollBox(&box), nested);
    // Disabling the group disables the nested edit too, so the search moves on to the next one.
    group->setEnabled(false);
    EXPECT_EQ(FirstFocusableInScrollBox(&box), after);
}

}  // namespace

#include "test_QzUForms.moc"

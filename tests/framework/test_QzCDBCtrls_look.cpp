// The data-aware edits and the search window as a user sees them: a small record form with a focused edit, a
// read-only one, right-aligned numbers and lookups with their icons, one of them taking a code; the search window
// over fifty towns. With TERVALIS_SCREENSHOT_DIR naming a folder the pictures are kept there (run under Xvfb to see
// the real window system's drawing).
#include "DBEditFixture.h"

#include "controls/DBGrids.h"
#include "framework/QzFSearch.h"
#include "framework/QzUFormClasses.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Saves the window's picture and returns it for the pixel checks. The temporary folder is static,
// so it lasts until the program ends and is then removed with its pictures; a failed save is
// reported but the picture is still returned.
QImage Grab(QWidget& window, const QString& name)
{
    const QImage shot = window.grab().toImage();
    static QTemporaryDir fallback;
    const QString folder = qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("TERVALIS_SCREENSHOT_DIR")
                               : fallback.path();
    EXPECT_TRUE(shot.save(folder + u'/' + name + QStringLiteral(".png"))) << folder.toStdString();
    return shot;
}

// The colour inside a widget, in the grabbed window's coordinates: a few pixels in from its left edge, halfway
// down.
QColor InsideColour(const QImage& shot, const QWidget* w, int dx = 4)
{
    // geometry() is relative to the parent, so the widget must be a direct child of the grabbed
    // window. The point is multiplied by the pixel ratio because the picture is in device pixels.
    const QPoint p = w->geometry().topLeft() + QPoint(dx, w->height() / 2);
    return shot.pixelColor(p * shot.devicePixelRatio());
}

// Columns of dark pixels inside a widget, in the widget's coordinates.
std::pair<int, int> InkColumns(const QImage& shot, const QWidget* w)
{
    // Leaves out 3 pixels on each side, so that a dark frame is not taken for text. With no dark
    // pixel at all the result is INT_MAX and -1.
    const QRect r = w->geometry().adjusted(3, 3, -3, -3);
    int left = INT_MAX, right = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 100) {
                left = qMin(left, x - w->x());
                right = qMax(right, x - w->x());
            }
    return {left, right};
}

class EditsLookTest : public DBEditTest {
protected:
    void SetUp() override
    {
        DBEditTest::SetUp();
        // Registered after the base fixture is ready, and cleared before it is torn down, so no
        // registration outlives a test.
        TfmQzSearch::Register();
    }
    void TearDown() override
    {
        QzClearClasses();
        DBEditTest::TearDown();
    }
    QLabel* Label(const QString& text, int top)
    {
        auto* label = new QLabel(text, form.get());
        label->setGeometry(12, top, 130, 22);
        return label;
    }
    // Makes a lookup over the towns: the record stores the key from KeyField, the edit shows the
    // name from ListField, and the code field serves what is typed with Ctrl. The list is
    // described before the source and the field are set, so that the first value can already be
    // turned into a name. Both lookups of the form are bound to the same field.
    TQzDBLookupEdit* Town(const QString& caption, int top)
    {
        Label(caption, top);
        auto* edit = new TQzDBLookupEdit(form.get());
        edit->SetBounds(148, top, 180, 22);
        edit->SetListCommandText(QString::fromLatin1(kTowns));
        edit->KeyField = QStringLiteral("T.ICOMID");
        edit->ListField = QStringLiteral("T.SCOMNOME");
        edit->SetKeyFieldCode(QStringLiteral("T.SCOMCOD"));
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("ICOMID"));
        return edit;
    }
    template <class Edit>
    Edit* Field(const QString& caption, const QString& field, int top, int width)
    {
        Label(caption, top);
        Edit* edit = AddEdit<Edit>(field, QRect(148, top, width, 22));
        return edit;
    }
};

TEST_F(EditsLookTest, ASmallRecordForm)
{
    Residents(1);
    form->setWindowTitle(QStringLiteral("Residente"));
    form->resize(360, 200);
    TQzDBEdit* code = Field<TQzDBEdit>(QStringLiteral("Codice"), QStringLiteral("IRESID"), 12, 60);
    code->SetReadOnly(true);
    TQzDBEdit* name = Field<TQzDBEdit>(QStringLiteral("Cognome"), QStringLiteral("SRESNOME"), 42, 180);
    TQzDBEdit* age = Field<TQzDBEdit>(QStringLiteral("Età"), QStringLiteral("IRESETA"), 72, 60);
    TQzDBEdit* share = Field<TQzDBEdit>(QStringLiteral("Quota"), QStringLiteral("NRESQUOTA"), 102, 90);
    TQzDBLookupEdit* town = Town(QStringLiteral("Comune"), 132);
    TQzDBLookupEdit* birth = Town(QStringLiteral("Comune di nascita"), 162);
    Show();
    // The second town takes a code: Ctrl held, 1 and 2 typed.
    birth->setFocus();
    // Only presses are sent, because keyClick would also release the keys. Ctrl therefore counts
    // as held while the two digits arrive, and the code box is still open when it is checked.
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(birth, &ctrl);
    for (int key : {Qt::Key_1, Qt::Key_2}) {
        QKeyEvent digit(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(birth, &digit);
    }
    ASSERT_TRUE(birth->CodeBox()->isVisible());
    // The code box stays over its edit while the name gets the focus for the picture.
    birth->CodeBox()->hide();
    name->setFocus();
    birth->CodeBox()->show();
    // Drops the selection made on focus, which would cover the light yellow with the highlight
    // colour.
    QTest::keyClick(name, Qt::Key_End);
    ASSERT_TRUE(name->Focused());

    const QImage shot = Grab(*form, QStringLiteral("dbedits_record_form"));
    // The distance of 120 lies beyond the end of the short name, so the pixel shows the background
    // and not a letter.
    EXPECT_EQ(InsideColour(shot, name, 120), QColor(255, 255, 132)) << "the focused edit is light yellow";
    EXPECT_EQ(InsideColour(shot, code, 50), form->palette().color(QPalette::Button)) << "read-only: button face";
    EXPECT_EQ(InsideColour(shot, town, 150), QColor(Qt::white));
    EXPECT_EQ(InsideColour(shot, birth->CodeBox(), 150), QColor(0, 128, 0)) << "the green code box";
    // Numbers sit on the right.
    for (const QWidget* number : {static_cast<QWidget*>(age), static_cast<QWidget*>(share)}) {
        const auto ink = InkColumns(shot, number);
        // The text must begin in the right half: past 30 in the age edit of width 60, past 45 in
        // the share edit of width 90.
        EXPECT_GT(ink.first, number->width() / 2) << number->objectName().toStdString();
    }
    // The icons beside the lookups have their picture.
    for (const TQzDBLookupEdit* lookup : {town, birth}) {
        const QRect icon = lookup->Icon()->geometry();
        // right() is the last column inside the edit, so 3 more leaves a gap of 2: an edit at 148
        // of width 180 ends at 327, and its icon starts at 330.
        EXPECT_EQ(icon.left(), lookup->geometry().right() + 3);
        // Counts the pixels that differ from the form's background; an icon without a picture
        // would leave the count near zero.
        int drawn = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                drawn += shot.pixelColor(x, y) != form->palette().color(QPalette::Window);
        EXPECT_GT(drawn, 10);
    }
    // The lookup shows the town's name although the record holds only its key.
    EXPECT_EQ(town->Text(), QStringLiteral("Milano"));
    EXPECT_EQ(share->Text(), QStringLiteral("10,5"));
}

TEST_F(EditsLookTest, TheSearchWindowOverFiftyTowns)
{
    const char* names[] = {
        "Agrigento", "Alessandria", "Ancona",   "Aosta",    "Arezzo",     "Ascoli Piceno", "Asti",     "Avellino",
        "Bari",      "Belluno",     "Benevento", "Bergamo", "Biella",     "Bologna",       "Bolzano",  "Brescia",
        "Brindisi",  "Cagliari",    "Caltanissetta", "Campobasso", "Caserta", "Catania",   "Catanzaro", "Chieti",
        "Como",      "Cosenza",     "Cremona",  "Crotone",  "Cuneo",      "Enna",          "Ferrara",  "Firenze",
        "Foggia",    "Forlì",       "Frosinone", "Genova",  "Gorizia",    "Grosseto",      "Imperia",  "Isernia",
        "La Spezia", "L'Aquila",    "Latina",   "Lecce",    "Lecco",      "Livorno",       "Lodi",     "Lucca",
        "Macerata",  "Mantova",
    };
    // The fixture's own towns go, so that the keys 1 to 50 are free and the record count below is
    // exact.
    Exec(QStringLiteral("DELETE FROM TCOM_COMUNE"));
    int id = 0;
    for (const char* n : names) {
        ++id;
        QString name = QString::fromUtf8(n);
        // Quotes are doubled for the SQL literal: L'Aquila is sent as L''Aquila.
        name.replace(u'\'', QStringLiteral("''"));
        // The code is seven times the key, padded to three digits: Agrigento, 1, gets C007 and
        // Catania, 22, gets C154. The code and the name are put in by a single arg call, so
        // neither can disturb the other's place.
        Exec(QStringLiteral("INSERT INTO TCOM_COMUNE VALUES (%1, '%2', '%3')")
                 .arg(id)
                 .arg(QStringLiteral("C%1").arg(id * 7, 3, 10, QChar(u'0')), name));
    }
    TfmQzSearch window;
    window.SetConnection(connection.get());
    window.setWindowTitle(QStringLiteral("Finestra di ricerca: Comuni"));
    // The word between the hash signs is a placeholder and not SQL; it has to be replaced by a
    // sort order before the statement can run.
    window.SetCommandText(QStringLiteral("SELECT ICOMID, SCOMCOD, SCOMNOME FROM TCOM_COMUNE ORDER BY ##ORDERBY##"));
    // The items follow the columns of the SELECT: 1 is the code and 2 the name. The name alone is
    // made searchable, which is why its column alone is checked for the light yellow.
    TQzFieldItems& items = window.FieldItems();
    items.Items(1)->Visible = true;
    items.Items(1)->Caption = QStringLiteral("Codice");
    items.Items(2)->Visible = true;
    items.Items(2)->Searchable = true;
    items.Items(2)->Caption = QStringLiteral("Comune");
    items.Items(2)->Width = 220;

    TestSupport::ModalRunRecorder runs;
    // The function runs inside ShowModal at the end of the test, in place of a user. It has to be
    // handed over before that call, and the window it captures by reference is still alive then.
    runs.Drive([&](QObject*) {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.grSearch()->SetSelectedIndex(1);
        window.edValue()->setFocus();
        window.edValue()->clear();
        QTest::keyClicks(window.edValue(), QStringLiteral("Cat"));
        // Runs the delayed search at once instead of waiting for the timer. "Cat" fits Catania and
        // Catanzaro; the first in order completes the text.
        FireTimer(window.SearchTimer());
        EXPECT_EQ(window.edValue()->text(), QStringLiteral("Catania"));
        // The search moves to the town found and does not filter the others away.
        EXPECT_EQ(window.DataSet()->RecordCount(), 50);
        const QImage shot = Grab(window, QStringLiteral("dbedits_search_window"));
        // The searchable column is light yellow below and above the current row.
        TCustomDBGrid* grid = window.grSearch();
        // The grid may have scrolled to Catania, so the first visible row is asked for and not
        // assumed to be 0. The pixel is taken close to the cell's right edge, away from the text.
        const int topRow = grid->indexAt(QPoint(2, 2)).row();
        const QRect firstCell = grid->visualRect(grid->model()->index(topRow, 1));
        const QPoint inWindow = grid->viewport()->mapTo(&window, firstCell.topLeft() + QPoint(firstCell.width() - 4, 3));
        EXPECT_EQ(shot.pixelColor(inWindow * shot.devicePixelRatio()), QColor(255, 255, 132));
        window.hide();
        return 2;
    });
    window.ShowModal();
}

}  // namespace

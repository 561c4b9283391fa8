// The framework grid as a selection window shows it: the surname sorted ascending (coloured bold title), then the
// search box open over that title with a text typed. With TERVALIS_SCREENSHOTS naming a folder the grabbed image
// is kept there as a PNG file (run under Xvfb to see the real window system's drawing).
#include "GridFixture.h"

#include "platform/Color.h"
#include "tests/support/TestHelpers.h"

#include <QDir>
#include <QLineEdit>

namespace {

TEST_F(QzDBGridTest, SortedColumnWithTheSearchBoxOpen)
{
    AddEntries();
    Field("sCognome")->SetDisplayLabel(QStringLiteral("Cognome"));
    Field("sNome")->SetDisplayLabel(QStringLiteral("Nome"));
    Field("dNascita")->SetDisplayLabel(QStringLiteral("Nato il"));
    Field("nMedia")->SetDisplayLabel(QStringLiteral("Media"));
    Field("iAluId")->SetDisplayLabel(QStringLiteral("N."));
    grid->SetRowsHeight(QFontMetrics(form.font()).height() + 5);
    ClickTitle(1);
    ASSERT_EQ(grid->SortedColumn(), 1);
    const QString dir = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    const QImage sorted = form.grab().toImage();
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        sorted.save(dir + QStringLiteral("/qzdbgrid-sorted.png"));
    }
    const QRect title = grid->CellRect(grid->DataToRawColumn(1), 0).translated(grid->pos());
    EXPECT_EQ(sorted.pixelColor(title.right() - 3, title.center().y()), ColorToQColor(TQzDBGrid::AscendingTitleColor));
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(grid->SearchBox()->isVisible());
    QTest::keyClicks(grid->SearchBox(), QStringLiteral("ro"));
    QApplication::processEvents();

    const QImage shot = form.grab().toImage();
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/qzdbgrid.png"));
    // The box covers the sorted title: blue ground with white letters; the other titles keep the fixed colour.
    const QRect box = grid->SearchBox()->geometry().translated(grid->pos());
    EXPECT_EQ(box, grid->CellRect(grid->DataToRawColumn(1), 0).translated(grid->pos()));
    EXPECT_EQ(shot.pixelColor(box.right() - 3, box.center().y()), QColor(0, 0, 255));
    int white = 0;
    for (int x = box.left(); x < box.left() + box.width() / 2; ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            white += shot.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_GT(white, 5);
    const QRect name = grid->CellRect(grid->DataToRawColumn(2), 0).translated(grid->pos());
    EXPECT_EQ(shot.pixelColor(name.center() + QPoint(0, -4)), ColorToQColor(grid->FixedColor(), &grid->palette()));
    // The rows stand in the surname's order.
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toString(), QStringLiteral("bianchi"));
    EXPECT_EQ(grid->model()->data(grid->model()->index(4, 1)).toString(), QStringLiteral("Rossi"));
}

}  // namespace

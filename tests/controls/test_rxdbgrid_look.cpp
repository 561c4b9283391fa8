// The grid as a selection window shows it, over a small packet of pupils: titles as buttons with a sort marker,
// two selected rows, the current one in the indicator column, the photo column as pictures. With
// TERVALIS_SCREENSHOTS naming a folder the grabbed image is kept there as a PNG file (run under Xvfb to see the
// real window system's drawing).
#include "controls/RXDBCtrl.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QDir>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using RxDBGridLookTest = ControlsTest;

TEST_F(RxDBGridLookTest, GridOverAPacket)
{
    TClientDataSet dataSet;
    dataSet.setObjectName(QStringLiteral("cdsAlunni"));
    dataSet.LoadFromFile(TestSupport::DataFile(QStringLiteral("Alunni.xml")));
    ASSERT_EQ(dataSet.RecordCount(), 8);
    dataSet.FieldByName(QStringLiteral("iSitPosReg"))->SetDisplayLabel(QStringLiteral("N."));
    dataSet.FieldByName(QStringLiteral("iSitPosReg"))->SetDisplayWidth(3);
    dataSet.FieldByName(QStringLiteral("sAnaCognome"))->SetDisplayLabel(QStringLiteral("Cognome"));
    dataSet.FieldByName(QStringLiteral("sAnaNome"))->SetDisplayLabel(QStringLiteral("Nome"));
    dataSet.FieldByName(QStringLiteral("dNascita"))->SetDisplayLabel(QStringLiteral("Nato il"));
    dataSet.FieldByName(QStringLiteral("gFoto"))->SetDisplayLabel(QStringLiteral("Foto"));
    TDataSource source;
    source.SetDataSet(&dataSet);

    QWidget form;
    form.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    form.resize(520, 230);
    auto* grid = new TRxDBGrid(&form);
    grid->setObjectName(QStringLiteral("grFrame"));
    grid->setGeometry(0, 0, 520, 230);
    grid->GridFont().Font = form.font();
    grid->TitleFont().Font = form.font();
    grid->SetRowsHeight(QFontMetrics(form.font()).height() + 5);
    grid->SetTitleButtons(true);
    grid->SetMultiSelect(true);
    grid->SetDataSource(&source);
    grid->OnGetBtnParams = [](TRxDBGrid*, TField* field, TCellFont& font, TColor&, TSortMarker& marker, bool) {
        if (field->FieldName() == QStringLiteral("sAnaCognome")) {
            marker = sortMarkerDown;
            font.Font.setBold(true);
        }
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    grid->setFocus();
    dataSet.SetRecNo(2);
    grid->SelectedRows().SetCurrentRowSelected(true);
    dataSet.SetRecNo(4);
    grid->SelectedRows().SetCurrentRowSelected(true);
    grid->SetSelectedIndex(1);

    const QImage shot = form.grab().toImage();
    if (const QString dir = qEnvironmentVariable("TERVALIS_SCREENSHOTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        shot.save(dir + QStringLiteral("/rxdbgrid.png"));
    }
    // Every row of the packet is on the screen, the selected ones highlighted.
    EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), -1);
    const QColor highlight = ColorToQColor(clHighlight, &grid->palette());
    const QRect second = grid->visualRect(grid->model()->index(1, 2)).translated(grid->viewport()->pos());
    const QRect third = grid->visualRect(grid->model()->index(2, 2)).translated(grid->viewport()->pos());
    EXPECT_EQ(shot.pixelColor(second.left() + 1, second.top() + 1), highlight);
    EXPECT_NE(shot.pixelColor(third.left() + 1, third.top() + 1), highlight);
    EXPECT_EQ(grid->model()->data(grid->model()->index(4, 1)).toString(), QStringLiteral("D'Amico"));
    // Right of the last title and below the last row's indicator the grid shows its own colour.
    const QColor window = ColorToQColor(grid->Color(), &grid->palette());
    const QRect titles = grid->horizontalHeader()->geometry();
    EXPECT_EQ(shot.pixelColor(titles.right() - 3, titles.center().y()), window);
    const QRect indicator = grid->verticalHeader()->geometry();
    EXPECT_EQ(shot.pixelColor(indicator.center().x(), indicator.bottom() - 3), window);
}

// The same grid narrowed, with the register number and the surname frozen and the rest scrolled to the right end:
// the frozen titles keep their sort marker, the selected rows and the current row stay marked across both parts.
TEST_F(RxDBGridLookTest, FrozenColumnsAfterScrolling)
{
    TClientDataSet dataSet;
    dataSet.setObjectName(QStringLiteral("cdsAlunni"));
    dataSet.LoadFromFile(TestSupport::DataFile(QStringLiteral("Alunni.xml")));
    dataSet.FieldByName(QStringLiteral("iSitPosReg"))->SetDisplayLabel(QStringLiteral("N."));
    dataSet.FieldByName(QStringLiteral("iSitPosReg"))->SetDisplayWidth(3);
    dataSet.FieldByName(QStringLiteral("sAnaCognome"))->SetDisplayLabel(QStringLiteral("Cognome"));
    dataSet.FieldByName(QStringLiteral("sAnaNome"))->SetDisplayLabel(QStringLiteral("Nome"));
    dataSet.FieldByName(QStringLiteral("dNascita"))->SetDisplayLabel(QStringLiteral("Nato il"));
    dataSet.FieldByName(QStringLiteral("gFoto"))->SetDisplayLabel(QStringLiteral("Foto"));
    TDataSource source;
    source.SetDataSet(&dataSet);

    QWidget form;
    form.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    form.resize(330, 230);
    auto* grid = new TRxDBGrid(&form);
    grid->setObjectName(QStringLiteral("grFrame"));
    grid->setGeometry(0, 0, 330, 230);
    grid->GridFont().Font = form.font();
    grid->TitleFont().Font = form.font();
    grid->SetRowsHeight(QFontMetrics(form.font()).height() + 5);
    grid->SetTitleButtons(true);
    grid->SetMultiSelect(true);
    grid->SetDataSource(&source);
    grid->SetFixedCols(2);
    grid->OnGetBtnParams = [](TRxDBGrid*, TField* field, TCellFont& font, TColor&, TSortMarker& marker, bool) {
        if (field->FieldName() == QStringLiteral("sAnaCognome")) {
            marker = sortMarkerDown;
            font.Font.setBold(true);
        }
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    grid->setFocus();
    dataSet.SetRecNo(2);
    grid->SelectedRows().SetCurrentRowSelected(true);
    dataSet.SetRecNo(4);
    grid->SelectedRows().SetCurrentRowSelected(true);
    grid->SetSelectedIndex(4);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();

    const QImage shot = form.grab().toImage();
    if (const QString dir = qEnvironmentVariable("TERVALIS_SCREENSHOTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        shot.save(dir + QStringLiteral("/rxdbgrid_frozen.png"));
    }
    QTableView* frozen = grid->FrozenView();
    ASSERT_TRUE(frozen && frozen->isVisible());
    EXPECT_GT(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->width(), grid->columnWidth(0) + grid->columnWidth(1));
    // Both frozen columns at their places, the photo column right of them.
    const QRect vp = grid->viewport()->geometry();
    const QRect second = grid->CellRect(2, 2);
    EXPECT_EQ(second.left(), vp.left() + grid->columnWidth(0));
    EXPECT_EQ(grid->MouseCoord(vp.right() - 2, second.center().y()).X, 5);
    const QColor highlight = ColorToQColor(clHighlight, &grid->palette());
    EXPECT_EQ(shot.pixelColor(second.left() + 1, second.top() + 1), highlight);
    const QRect third = grid->CellRect(2, 3);
    EXPECT_NE(shot.pixelColor(third.left() + 1, third.top() + 1), highlight);
}

}  // namespace

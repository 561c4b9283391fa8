/*
 * Builds an in-memory data set, a data source and a grid in a visible window, with helpers that
 * act on the grid through mouse and key events and read the outcome from the data set. SetUp posts
 * the rows before it links the source and makes the grid, and waits for the window to be exposed
 * before it sets the focus. SetUp doesn't call AddEntries, so a test that needs sort entries adds
 * them itself.
 */
#pragma once
// The framework grid over five pupils made in memory (key, surname, name, birth date, average), shown in a form.
#include "FrameworkTest.h"

#include "framework/QzCDBGrid.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QHeaderView>
#include <QTest>

#include <memory>

class QzDBGridTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        dataSet.setObjectName(QStringLiteral("cdsAlunni"));
        dataSet.FieldDefs().Add(QStringLiteral("iAluId"), ftInteger);
        dataSet.FieldDefs().Add(QStringLiteral("sCognome"), ftString, 30);
        dataSet.FieldDefs().Add(QStringLiteral("sNome"), ftString, 20);
        dataSet.FieldDefs().Add(QStringLiteral("dNascita"), ftDate);
        dataSet.FieldDefs().Add(QStringLiteral("nMedia"), ftFloat);
        dataSet.CreateDataSet();
        struct Pupil {
            int id;
            const char* surname;
            const char* name;
            int year;
            double average;
        };
        // The lower-case bianchi tells two sort orders apart: ignoring case it comes first, by
        // character code it comes last, after Rossi.
        const Pupil pupils[] = {{1, "Ferrari", "Marco", 2010, 7.5}, {2, "bianchi", "Luca", 2009, 6.25},
                                {3, "Romano", "Anna", 2010, 8}, {4, "Esposito", "Sara", 2011, 5.5},
                                {5, "Rossi", "Giulia", 2009, 9}};
        for (const Pupil& p : pupils) {
            dataSet.Append();
            Field("iAluId")->SetAsInteger(p.id);
            Field("sCognome")->SetAsString(QString::fromLatin1(p.surname));
            Field("sNome")->SetAsString(QString::fromLatin1(p.name));
            // The key doubles as the day in March, so pupil 3 is born on 3 March 2010 and no two
            // birth dates are equal.
            Field("dNascita")->SetAsDateTime(EncodeDate(p.year, 3, p.id));
            Field("nMedia")->SetAsFloat(p.average);
            dataSet.Post();
        }
        dataSet.First();
        source.SetDataSet(&dataSet);
        form.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
        form.resize(520, 200);
        grid = new TQzDBGrid(&form);
        grid->setObjectName(QStringLiteral("grFrame"));
        grid->setGeometry(0, 0, 520, 200);
        grid->GridFont().Font = form.font();
        grid->TitleFont().Font = form.font();
        grid->SetDataSource(&source);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        grid->setFocus();
    }
    void TearDown() override
    {
        // Deleted while the data source and data set still exist; a deleted child also leaves its
        // parent, so the form won't delete it a second time.
        delete grid;
        grid = nullptr;
        FrameworkTest::TearDown();
    }

    TField* Field(const char* name) { return dataSet.FieldByName(QString::fromLatin1(name)); }
    TColumn* Column(int index) { return grid->Columns().Items(index); }
    // Sort entries: surname both ways, name ascending only, birth date both ways; the average has none.
    void AddEntries()
    {
        grid->ColsIndex().Add(Column(1), QStringLiteral("sCognome"), QStringLiteral("sCognome"));
        grid->ColsIndex().Add(Column(2), QStringLiteral("sNome"));
        grid->ColsIndex().Add(Column(3), QStringLiteral("dNascita"), QStringLiteral("dNascita"));
    }
    // The surnames in the data set's order.
    QString Order()
    {
        QStringList names;
        // Record numbers count from 1, and each pass makes its own peek, so the surname read
        // belongs to that record.
        for (int rec = 1; rec <= dataSet.RecordCount(); ++rec) {
            TRecordPeek at(dataSet, rec);
            names.append(Field("sCognome")->AsString());
        }
        return names.join(u',');
    }
    QPoint TitleCenter(int dataCol)
    {
        QHeaderView* h = grid->horizontalHeader();
        // A section at 100 that is 80 wide gives x = 140. The position is in viewport coordinates,
        // which is why ClickTitle sends its events to the header's viewport and not to the header.
        return QPoint(h->sectionViewportPosition(dataCol) + h->sectionSize(dataCol) / 2, h->height() / 2);
    }
    void ClickTitle(int dataCol)
    {
        QWidget* title = grid->horizontalHeader()->viewport();
        QTest::mousePress(title, Qt::LeftButton, {}, TitleCenter(dataCol));
        QTest::mouseRelease(title, Qt::LeftButton, {}, TitleCenter(dataCol));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        // Keys go to the widget that holds the focus, which may be another than the grid; the grid
        // gets them only when nothing is focused.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, key, mods);
    }

    TClientDataSet dataSet;
    TDataSource source;
    QWidget form;
    TQzDBGrid* grid = nullptr;
};

#pragma once
// The entry frames of the sibling modes ("Scrutinio" over the files, "Segreteria" over the school database) on the
// sibling school: a frame of one layout opened over 4B (or 3A) as the class and single-pupil windows will open it,
// and a stand-in class window that the single-pupil frames copy from and back to.
#include "grading/qovFSelItem.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "samples/generator/DemoSchool.h"
#include "tests/grading/SchoolDbFixture.h"

#include <QMap>
#include <QPointer>
#include <QTest>

#include <type_traits>

namespace GradingTest {

constexpr int kClass4B = 302;
constexpr int kClass3A = 301;

// The class window as a single-pupil frame sees it: its grids by data kind and the pupil's row.
class ClassWindowStandIn : public QWidget, public IqovEntryWindow {
public:
    QMap<int, TqurStringGrid*> grids;
    int kind = -1;
    int row = -1;
    int ActiveTabKind() const override { return kind; }
    int ActiveTabRow() const override { return row; }
    TqurStringGrid* KindGrid(int dataKind) const override { return grids.value(dataKind); }
};

template <class Frame, class Base>
class SiblingFrameFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        recorder.emplace();
        QDir().mkpath(this->MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY),
                                this->MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        if (!Segreteria())
            DemoSchool::WriteSiblingFiles(this->WorkDir());
    }
    void TearDown() override
    {
        if (QPointer<TfmqovSelItem> picker = TfmqovSelItem::Current())
            delete picker.data();
        frame.reset();
        recorder.reset();
        Base::TearDown();
    }

    static constexpr bool Segreteria() { return std::is_base_of_v<SchoolDbFixture, Base>; }

    // The modules of the mode over a class session (one subject of it when `subject` is not 0), with the pupil of
    // register number `pos` chosen.
    void OpenSession(int session = kClass4B, int pos = 1, int subject = 0)
    {
        this->ResetModules();
        this->CreateModules(Segreteria() ? QStringLiteral("Segreteria") : QStringLiteral("Scrutinio"));
        if (Segreteria()) {
            this->Dm().AnsId = this->Dm().ViewAnsId = 25;
            this->Dm().AnsSesDwgId = 8;
        }
        this->Dm().ClsSesMatId = subject;
        this->Dm().OpenClassSession(session);
        const int base = session == kClass4B ? 100 : 0;
        this->Dm().AnaId = 1000 + base + pos;
        this->Dm().OpenPupil(2000 + base + pos);
        this->Dm().ViewAnsId = this->Dm().AnsId;
    }

    // A frame of a layout (0 class, 1 single pupil, 2 subject) prepared for `kind` over the session opened.
    template <class F = Frame>
    std::unique_ptr<F> MakeFrame(int windowKind, int kind)
    {
        auto f = std::make_unique<F>();
        f->resize(1000, 600);
        f->WindowKind = windowKind;
        f->Session = qovCurrentSession(this->Dm());
        f->show();
        f->Prepare(kind);
        return f;
    }

    void Open(int windowKind, int kind, int session = kClass4B, int pos = 1, int subject = 0)
    {
        frame.reset();
        OpenSession(session, pos, subject);
        frame = MakeFrame(windowKind, kind);
    }

    TqurStringGrid& Grid() { return *frame->grGrid; }
    QList<QMap<QString, QString>> PacketRows(const QString& file) { return PacketFields(ReadBytes(this->WorkPath(file))); }

    // Backspace on the grid, as the user presses it.
    void Backspace() { QTest::keyClick(&Grid(), Qt::Key_Backspace); }

    std::unique_ptr<Frame> frame;
    std::optional<TestSupport::MessageBoxRecorder> recorder;
};

// The sibling school written into the working folder and filled into the database.
class SiblingDbFixture : public SchoolDbFixture {
protected:
    QString SchoolFolder() override
    {
        DemoSchool::WriteSiblingFiles(WorkDir());
        return WorkDir();
    }
};

}  // namespace GradingTest

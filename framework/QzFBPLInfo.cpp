/*
 * Lists the library files of one folder as a two-level tree and shows the version texts of the
 * selected file in a table. Fill splits each file name into name, version and extension and stores
 * the parts on the child items. When the current item changes, ShowNode puts the path together
 * again from those parts and reads the texts through the one version wrapper the window owns. The
 * tree is filled once, during construction, so later changes in the folder do not appear.
 */
#include "framework/QzFBPLInfo.h"

#include "framework/QzUConfig.h"
#include "framework/QzUVerDll.h"
#include "platform/Files.h"
#include "platform/Screen.h"
#include "platform/ui/DialogFlags.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Data keys on the version items. Root items carry none of them, so IsFileRole reads as false
// there and tells the two levels apart.
enum Role { NameRole = Qt::UserRole + 1, VersionRole, ExtensionRole, IsFileRole };

// The row order is tied to kTextOfRow by index: row 3 here takes its value from entry 3 there,
// text 5. Entry 0 is not used, as the type comes from the extension.
const char* const kRows[] = {"Tipo", "Versione", "Descrizione", "Copyright", "Sede di produzione"};
// Version texts shown in rows 1 to 4: FileVersion, FileDescription, LegalCopyright, Comments.
constexpr int kTextOfRow[] = {0, 3, 2, 5, 10};

}  // namespace

TfmBPLInfo::TfmBPLInfo(QWidget* parent)
    : QDialog(parent, CloseOnlyDialogFlags()), m_wrapper(std::make_unique<TVerDllWrapper>(QStringLiteral("version.dll")))
{
    setObjectName(QStringLiteral("fmBPLInfo"));
    setWindowTitle(QStringLiteral("Versione delle librerie"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvLibraries"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);

    m_properties = new QTableWidget(static_cast<int>(std::size(kRows)), 2, this);
    m_properties->setObjectName(QStringLiteral("lvProperties"));
    m_properties->setHorizontalHeaderLabels({QStringLiteral("Proprietà"), QStringLiteral("Valore")});
    m_properties->verticalHeader()->hide();
    m_properties->horizontalHeader()->setStretchLastSection(true);
    m_properties->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_properties->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row) {
        m_properties->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(kRows[row])));
        // SetRow writes through item(row, 1), which is null until an item is set, so each value
        // cell gets an empty one now.
        m_properties->setItem(row, 1, new QTableWidgetItem);
    }
    m_properties->resizeColumnToContents(0);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_properties);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 340});

    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("buClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(540, 320);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowNode(item); });
    Fill();
    Screen::AddForm(this);
}

TfmBPLInfo::~TfmBPLInfo()
{
    Screen::RemoveForm(this);
}

// The extension is cut off first because a version may itself contain dots: "Foo-1.2.bpl" gives
// "bpl", then "1.2", then "Foo". Only the last dash counts, so "A-B-7.dll" gives the name "A-B"
// and version "7". The input is copied before the outputs are cleared, so an output may be the
// same string as `fileName`.
void TfmBPLInfo::SplitLibraryName(const QString& fileName, QString& name, QString& version, QString& extension)
{
    QString rest = fileName;
    extension.clear();
    version.clear();
    const qsizetype dot = rest.lastIndexOf(u'.');
    if (dot >= 0) {
        extension = rest.mid(dot + 1);
        rest.truncate(dot);
    }
    const qsizetype dash = rest.lastIndexOf(u'-');
    if (dash >= 0) {
        version = rest.mid(dash + 1);
        rest.truncate(dash);
    }
    name = rest;
}

QString TfmBPLInfo::TypeName(const QString& extension)
{
    // Upper-casing makes the comparison independent of the case found on disk.
    const QString ext = extension.toUpper();
    if (ext == QLatin1String("BPL"))
        return QStringLiteral("Borland Package Library (BPL)");
    if (ext == QLatin1String("DLL"))
        return QStringLiteral("Dynamic Link Library (DLL)");
    return QStringLiteral("Tipo sconosciuto");
}

void TfmBPLInfo::Fill()
{
    const QString folder = QzParam().GetLibDir();
    // Without the folder the tree stays empty and no error is raised.
    if (!QDir(folder).exists())
        return;
    QStringList files = Files::Matches(folder, QStringLiteral("*.bpl"));
    files += Files::Matches(folder, QStringLiteral("*.dll"));
    for (const QString& file : files) {
        QString name, version, extension;
        SplitLibraryName(file, name, version, extension);
        QTreeWidgetItem* root = nullptr;
        // Names differing only in case share one root, which keeps the spelling met first. A .bpl
        // and a .dll of the same name also end up together.
        for (int i = 0; i < m_tree->topLevelItemCount() && !root; ++i)
            if (m_tree->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
                root = m_tree->topLevelItem(i);
        if (!root) {
            root = new QTreeWidgetItem({name});
            // Inserting at the front reverses the order: names first met as A, B, C are listed as
            // C, B, A. Versions under a root keep the order of the file list.
            m_tree->insertTopLevelItem(0, root);
        }
        auto* child = new QTreeWidgetItem({QStringLiteral("versione ") + version});
        // The file's own spelling of the name is stored, since the root's text may differ from it
        // in case.
        child->setData(0, NameRole, name);
        child->setData(0, VersionRole, version);
        child->setData(0, ExtensionRole, extension.toUpper());
        child->setData(0, IsFileRole, true);
        root->addChild(child);
    }
}

void TfmBPLInfo::SetRow(int row, const QString& value)
{
    m_properties->item(row, 1)->setText(value);
}

void TfmBPLInfo::ShowNode(QTreeWidgetItem* item)
{
    // Clearing first means that a root item, or no item at all, leaves the value column blank.
    for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row)
        SetRow(row, QString());
    if (!item || !item->data(0, IsFileRole).toBool())
        return;
    const QString name = item->data(0, NameRole).toString();
    const QString version = item->data(0, VersionRole).toString();
    const QString extension = item->data(0, ExtensionRole).toString();
    SetRow(0, TypeName(extension));
    // Each file shows its own texts only, never those of the file selected before.
    m_wrapper->Clear();
    // The parts are joined as "Foo" + "-1.2" + ".BPL", with the dash left out when there is no
    // version. No separator is added after the folder, so GetLibDir() has to end in one.
    QString file = QzParam().GetLibDir() + name;
    if (!version.isEmpty())
        file += u'-' + version;
    file += u'.' + extension;
    // The listing gave the extension's own letter case; the folder is searched without regard to case.
    const QString onDisk = Files::FindNoCase(QzParam().GetLibDir(), file.mid(QzParam().GetLibDir().size()));
    // If the search finds nothing, the rebuilt path is tried as it is. When loading fails, the
    // type stays visible and the other rows remain empty.
    if (!m_wrapper->LoadVersionInfo(onDisk.isEmpty() ? file : onDisk))
        return;
    for (int row = 1; row < static_cast<int>(std::size(kRows)); ++row)
        SetRow(row, m_wrapper->GetString(kTextOfRow[row]));
}

#pragma once
// The library-versions window: the libraries of the installation's LIB/ folder by name, each version a child,
// and the selected file's type, version, description, copyright and production site.
#include <QDialog>

#include <memory>

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TVerDllWrapper;

class TfmBPLInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfmBPLInfo(QWidget* parent = nullptr);
    ~TfmBPLInfo() override;

    // "name-version.ext": the extension after the last ".", the version after the last "-" of the rest; missing
    // parts are empty.
    static void SplitLibraryName(const QString& fileName, QString& name, QString& version, QString& extension);
    // "Borland Package Library (BPL)", "Dynamic Link Library (DLL)" or "Tipo sconosciuto" by extension.
    static QString TypeName(const QString& extension);

    QTreeWidget* Tree() const { return m_tree; }
    QTableWidget* Properties() const { return m_properties; }

private:
    void Fill();
    void ShowNode(QTreeWidgetItem* item);
    void SetRow(int row, const QString& value);

    std::unique_ptr<TVerDllWrapper> m_wrapper;
    QTreeWidget* m_tree;
    QTableWidget* m_properties;
};

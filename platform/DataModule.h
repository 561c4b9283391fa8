#pragma once
// The class library's data module: a non-visual container of components that is among the live data modules
// (Screen) while it exists, so that components on it are found by "Module.Component".
#include <QObject>

class TDataModule : public QObject {
    Q_OBJECT
public:
    explicit TDataModule(QObject* parent = nullptr);
    ~TDataModule() override;
};

/*
 * Ties a data module's place in Screen's list to its lifetime.
 */
#include "platform/DataModule.h"

#include "platform/Screen.h"

TDataModule::TDataModule(QObject* parent) : QObject(parent) { Screen::AddDataModule(this); }

TDataModule::~TDataModule() { Screen::RemoveDataModule(this); }

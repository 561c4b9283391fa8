/*
 * Reuses the editable grid frame for browsing: the base constructor builds the full command set,
 * then this one hides the editing actions and turns AutoEdit off.
 */
#include "framework/QzRDBROGrid.h"

#include "framework/QzCActions.h"
#include "framework/QzCDB.h"

#include <QAction>

TfrQzDBROGrid::TfrQzDBROGrid(QWidget* parent) : TfrQzDBRWGrid(parent)
{
    // With the edit commands gone, this separator would stand directly beside obSeparator1.
    obSeparator2->setVisible(false);
    xacInsert->setVisible(false);
    xacInsert->SetLocked(true);
    xacDelete->setVisible(false);
    xacDelete->SetLocked(true);
    xacEdit->setVisible(false);
    xacEdit->SetLocked(true);
    xacPost->setVisible(false);
    xacPost->SetLocked(true);
    xacCancel->setVisible(false);
    xacCancel->SetLocked(true);
    xacTrash->setVisible(false);
    xacSetDisable->setVisible(false);
    xdsMain->AutoEdit = false;
}

TfrQzDBROGrid::~TfrQzDBROGrid() = default;

#pragma once
// The class library's folder dialog: a directory dialog made of Qt's own widgets (not the desktop's), run through
// the modal-run entry point so that tests answer it.
#include <QFlags>
#include <QString>

enum TSelectDirOpt { sdAllowCreate = 0x1, sdPerformCreate = 0x2, sdPrompt = 0x4 };
Q_DECLARE_FLAGS(TSelectDirOpts, TSelectDirOpt)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSelectDirOpts)

// Opens at `directory`; on OK the chosen folder replaces it and the result is true. The dialog offers to make new
// folders only with sdAllowCreate; it returns existing folders alone, so sdPerformCreate and sdPrompt add nothing.
// F1 asks for help at `helpContext` when that is not 0.
bool SelectDirectory(QString& directory, TSelectDirOpts options, int helpContext);

#pragma once
#include <QString>

// The class session a window works on, copied when the window opens it: a chooser of another command may move
// the data module's current session while the window stays open.
struct TqovSession {
    int ClsSesId = 0;
    int ClsId = 0;
    int AnsSesDwgId = 0;
    int AnsId = 0;
    int AcsId = 0;
    int AcsAnnoCorso = 0;
    int ClsSesMatId = 0;
    int ViewAnsId = 0;
    int SitId = 0;
    int AnaId = 0;
    int PstId = 0;
    int ExpVot = 0, ExpVtp = 0, ExpTas = 0, ExpAss = 0, ExpAiu = 0, ExpNot = 0, ExpDeb = 0;
    int ExpEsi = 0, ExpCre = 0, ExpGdz = 0;
    QString ClassCaption;
    QString SubjectCaption;
    QString PupilCaption;
    QString PupilName;
};

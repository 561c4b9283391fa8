#pragma once
// The teacher's program as its program block makes it: the grading library's window classes enter the class
// registry, then the command module, the report data module and the main window are created, in this order, and freed in reverse. The
// program and the end-to-end tests share it.
class TdmqidActivations;
class TdmqidReport;
class TfmqidMain;

class TqidProgram {
public:
    TqidProgram();
    ~TqidProgram();
    TqidProgram(const TqidProgram&) = delete;
    TqidProgram& operator=(const TqidProgram&) = delete;

    TdmqidActivations* Activations() const { return m_activations; }
    TdmqidReport* Report() const { return m_report; }
    TfmqidMain* Main() const { return m_main; }

    // Shows the main window maximised over the screen's free area and makes it active; its first activation then
    // builds the commands, asks for the working folder and unpacks the package.
    void Show();

private:
    TdmqidActivations* m_activations = nullptr;
    TdmqidReport* m_report = nullptr;
    TfmqidMain* m_main = nullptr;
};

// The grading library's start and stop: the window classes that commands open by name and the program's report
// function library. The program starts it after the report engine and report management.
void qidRegisterClasses();
void qidUnregisterClasses();

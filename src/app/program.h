#pragma once
// Program entry: the application object, the splash window, and the thirteen
// windows created once in their fixed order.

#include <QStringList>
#include <memory>

class TForm1;
class TForm5;
class TForm2;
class TForm3;
class TForm44;
class TForm4;
class Tform_MainWindow_update;
class Tform_Message;
class TForm7;
class Tform_edit_emp;
class Tform_edit_abs;
class TForm6;
class Tbackupform;

namespace notella {

class Session;
class SplashWindow;

// The windows after the main window, created in this order and living until the program ends.
struct ProgramWindows {
    explicit ProgramWindows(TForm1 *main);
    ~ProgramWindows();

    std::unique_ptr<TForm5> form5;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm44> form44;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<Tform_MainWindow_update> update;
    std::unique_ptr<Tform_Message> message;
    std::unique_ptr<TForm7> form7;
    std::unique_ptr<Tform_edit_emp> editEmp;
    std::unique_ptr<Tform_edit_abs> editAbs;
    std::unique_ptr<TForm6> form6;
    std::unique_ptr<Tbackupform> backup;
};

// Runs the program; returns its exit code.
int runProgram(int argc, char **argv);

} // namespace notella

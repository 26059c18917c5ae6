#include "app/desktop_setup.h"
#include "app/error_handler.h"
#include "app/startup.h"

// Creates the exception-reporting application, applies the desktop setup, then runs the program.
int main(int argc, char** argv)
{
    ErrorHandler app(argc, argv);
    DesktopSetup::apply(app);
    return runApplication();
}

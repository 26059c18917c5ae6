#include "app/error_handler.h"
#include "app/startup.h"

int main(int argc, char** argv)
{
    ErrorHandler app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    return runApplication();
}

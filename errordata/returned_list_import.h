#pragma once

class QWidget;

// "导入退信客户资料" of the main window: the user picks a returned-mail list, every customer named in
// it is marked, and "成功为错误数据打上退信标记" follows the loop, also before a failure is reported.
class ReturnedListImport {
public:
    // parent: the window the dialogs belong to.
    static void run(QWidget* parent);
};

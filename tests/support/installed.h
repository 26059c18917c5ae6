#pragma once

// Installs a process-wide object through its setter (setDataModule, setShellCommands, setDialogs,
// setWaitIndicator) for the life of the guard, and puts back what was there before, also when the
// test fails half-way:
//     Installed dm(setDataModule, &module);
template <class T>
class Installed {
public:
    Installed(T* (*setter)(T*), T* value) : m_setter(setter), m_previous(setter(value)) {}
    ~Installed() { m_setter(m_previous); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    T* (*m_setter)(T*);
    T* m_previous;
};

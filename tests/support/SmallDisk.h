// A small tmpfs to fill up, private to the test process: the process moves into a mount namespace of
// its own (and a user namespace of its own where it is not root) and mounts it there, so nothing
// outside the test sees it and it goes away with the process. Call Mount() first thing in main(),
// before anything starts a thread (a process with threads cannot enter a new user namespace).
#pragma once

#include <QByteArray>
#include <QString>

class SmallDisk {
public:
    // The folder of a tmpfs of kib KiB; empty when neither a mount namespace nor a user namespace can
    // be had, and whyNot() then says why.
    static QString Mount(int kib);
    static QString folder();
    static QString whyNot();

    // Fills what is left of the disk with one file; the disk then takes no more bytes.
    static bool Fill();
};

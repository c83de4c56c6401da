// zizivudiz-cli: the study logic without windows, for batch work and tests.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "usage: zizivudiz-cli [--home DIR] COMMAND ...\n");
    return 2;
}

// tipvault: until the main window lands, the program shows what it will be.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("tipvault");
  QLabel placeholder(
      "tipvault\n\nThe main window is not built yet: the table engine comes first.\n"
      "Close this window to quit.");
  placeholder.setWindowTitle("tipvault");
  placeholder.setAlignment(Qt::AlignCenter);
  placeholder.setMargin(40);
  placeholder.show();
  return app.exec();
}

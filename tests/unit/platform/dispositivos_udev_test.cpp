// The device table: the listing and problem rule, and this machine's udev.
#include "platform/linux/systemd/dispositivos_udev.h"

#include <gtest/gtest.h>

#include <set>

namespace quorva {
namespace {

// One table case: nome becomes the test's name suffix, fatos is the udev input, and an empty
// esperado means the device must be left out of the table.
struct CasoDispositivo {
  const char* nome;
  FatosDispositivo fatos;
  std::optional<LinhaTabela> esperado;
};

class RegraDispositivo : public ::testing::TestWithParam<CasoDispositivo> {};

// Compares the optional row from linhaDoDispositivo with the expected one, so an excluded device
// passes only when both are nullopt.
TEST_P(RegraDispositivo, LinhaOuFora) { EXPECT_EQ(linhaDoDispositivo(GetParam().fatos), GetParam().esperado); }

// Builds the expected five-column row: a nonzero e gives Status "Error" and its decimal text as
// the code, so e = 28 yields {"Status","Error"},{"ConfigManagerErrorCode","28"}, while e = 0
// yields "OK" and "0".
LinhaTabela linha(const char* nome, const char* classe, const char* fabricante, int e) {
  return {{"Name", nome},
          {"PNPClass", classe},
          {"Manufacturer", fabricante},
          {"Status", e ? "Error" : "OK"},
          {"ConfigManagerErrorCode", std::to_string(e)}};
}

// The cases pin the rule: a PCI device with a driver takes its model and vendor, and one without a
// driver and with class 0x0c0500 falls back to its sysname with code 28. A bridge (0x060000)
// without a driver, a pnp device without a modalias and a physical net interface stay at code 0.
// USB interfaces, virtual net devices, partitions, DRM connectors, input event nodes and other
// subsystems are dropped. The last argument turns nome into the test name, so the names must be
// unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Casos, RegraDispositivo,
    ::testing::Values(
        CasoDispositivo{"PciComDriver",
                        {"pci", "", "0000:00:02.0", "/sys/devices/pci0000:00/0000:00:02.0", "i915",
                         "pci:v00008086d00003E92", "0x030000", "UHD Graphics 630", "Intel Corporation"},
                        linha("UHD Graphics 630", "pci", "Intel Corporation", 0)},
        CasoDispositivo{"PciSemDriver",
                        {"pci", "", "0000:00:1f.4", "/sys/devices/pci0000:00/0000:00:1f.4", "", "pci:v00008086d0000A323",
                         "0x0c0500", "", ""},
                        linha("0000:00:1f.4", "pci", "", 28)},
        CasoDispositivo{"PonteSemDriverNaoEhProblema",
                        {"pci", "", "0000:00:00.0", "/sys/devices/pci0000:00/0000:00:00.0", "", "pci:v00008086d00000D57",
                         "0x060000", "", ""},
                        linha("0000:00:00.0", "pci", "", 0)},
        CasoDispositivo{"PnpSemModaliasNaoEhProblema",
                        {"pnp", "", "00:01", "/sys/devices/pnp0/00:01", "", "", "", "", ""}, linha("00:01", "pnp", "", 0)},
        CasoDispositivo{"UsbDispositivo",
                        {"usb", "usb_device", "1-1", "/sys/devices/pci0000:00/usb1/1-1", "usb", "", "", "USB Keyboard",
                         "Logitech"},
                        linha("USB Keyboard", "usb", "Logitech", 0)},
        CasoDispositivo{"UsbInterfaceFora",
                        {"usb", "usb_interface", "1-1:1.0", "/sys/devices/pci0000:00/usb1/1-1/1-1:1.0", "", "usb:v046D",
                         "", "", ""},
                        std::nullopt},
        CasoDispositivo{"RedeVirtualFora",
                        {"net", "", "lo", "/sys/devices/virtual/net/lo", "", "", "", "", ""}, std::nullopt},
        CasoDispositivo{"RedeFisica",
                        {"net", "", "eth0", "/sys/devices/pci0000:00/0000:00:03.0/virtio2/net/eth0", "", "", "", "", ""},
                        linha("eth0", "net", "", 0)},
        CasoDispositivo{"ParticaoFora",
                        {"block", "partition", "vda1", "/sys/devices/pci0000:00/virtio1/block/vda/vda1", "", "", "", "",
                         ""},
                        std::nullopt},
        CasoDispositivo{"ConectorDrmFora",
                        {"drm", "drm_connector", "card0-HDMI-A-1", "/sys/devices/pci0000:00/drm/card0/card0-HDMI-A-1",
                         "", "", "", "", ""},
                        std::nullopt},
        CasoDispositivo{"EventoDeEntradaFora",
                        {"input", "", "event3", "/sys/devices/platform/i8042/serio0/input/input3/event3", "", "", "", "",
                         ""},
                        std::nullopt},
        CasoDispositivo{"OutroSubsistemaFora",
                        {"thermal", "", "thermal_zone0", "/sys/devices/thermal/thermal_zone0", "", "", "", "", ""},
                        std::nullopt}),
    [](const auto& i) { return std::string(i.param.nome); });

// Reads this machine's real udev database, so the rows depend on the host; only properties every
// row must keep are checked.
TEST(DispositivosUdev, DestaMaquina) {
  auto linhas = linhasDosDispositivos();
  // linhas is a result type; streaming it into the assertion prints the failure text when the
  // listing cannot be read.
  ASSERT_TRUE(linhas) << linhas;
  // Whatever this machine has: every row complete and consistent with the rule.
  const std::set<std::string> classes{"pci", "usb",  "pnp",   "virtio", "hid",   "scsi",        "mmc",       "sdio",
                                      "serio", "net", "block", "sound", "drm", "input", "video4linux", "bluetooth", "nvme"};
  for (const auto& l : *linhas) {
    // Five columns, the same keys that the linha helper builds; at() would throw on a missing key,
    // so the size is checked first.
    ASSERT_EQ(l.size(), 5u);
    EXPECT_FALSE(l.at("Name").empty());
    EXPECT_TRUE(classes.contains(l.at("PNPClass"))) << l.at("PNPClass");
    const std::string& e = l.at("ConfigManagerErrorCode");
    // Only two codes are expected: 0 for a working device and 28 for one without a driver.
    EXPECT_TRUE(e == "0" || e == "28") << e;
    EXPECT_EQ(l.at("Status"), e == "0" ? "OK" : "Error");
  }
  // Every machine the tests run on has a PCI or virtio bus device listed.
  EXPECT_TRUE(std::any_of(linhas->begin(), linhas->end(),
                          [](const auto& l) { return l.at("PNPClass") == "pci" || l.at("PNPClass") == "virtio"; }));
}

}  // namespace
}  // namespace quorva

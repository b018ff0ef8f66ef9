#include "platform/linux/systemd/dispositivos_udev.h"

#include <libudev.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "base/erro_sistema.h"
#include "base/posse.h"

namespace quorva {
namespace {

using Udev = PosseC<udev, udev_unref>;
using EnumeracaoUdev = PosseC<udev_enumerate, udev_enumerate_unref>;
using DispositivoUdev = PosseC<udev_device, udev_device_unref>;
using HwdbUdev = PosseC<udev_hwdb, udev_hwdb_unref>;

constexpr std::array<std::string_view, 9> kBarramentos{"pci", "usb", "pnp", "virtio", "hid", "scsi", "mmc", "sdio", "serio"};
constexpr std::array<std::string_view, 8> kClasses{"net", "block", "sound", "drm", "input", "video4linux", "bluetooth", "nvme"};

bool contem(const auto& lista, std::string_view s) { return std::find(lista.begin(), lista.end(), s) != lista.end(); }

// "card0" for prefixo "card": the prefix and then digits only (not "card0-HDMI-A-1").
bool prefixoENumero(std::string_view nome, std::string_view prefixo) {
  return nome.starts_with(prefixo) && nome.size() > prefixo.size() &&
         nome.find_first_not_of("0123456789", prefixo.size()) == std::string_view::npos;
}

bool listado(const FatosDispositivo& f) {
  if (f.caminho.find("/devices/virtual/") != std::string::npos) return false;
  const std::string_view s = f.subsistema;
  if (s == "usb") return f.tipo == "usb_device";
  if (s == "scsi") return f.tipo == "scsi_device";
  if (contem(kBarramentos, s)) return true;
  if (s == "block") return f.tipo == "disk";
  if (s == "sound" || s == "drm") return prefixoENumero(f.nomeSistema, "card");
  if (s == "input") return prefixoENumero(f.nomeSistema, "input");
  if (s == "bluetooth") return prefixoENumero(f.nomeSistema, "hci");
  if (s == "nvme") return prefixoENumero(f.nomeSistema, "nvme");
  return contem(kClasses, s);
}

int codigoDeErro(const FatosDispositivo& f) {
  if (!contem(kBarramentos, f.subsistema) || f.modalias.empty() || !f.driver.empty()) return 0;
  if (f.subsistema == "pci" && f.classePci.starts_with("0x06")) return 0;
  return 28;
}

std::string texto(const char* c) { return c ? std::string(c) : std::string(); }

// The first of the names that is set.
std::string primeiro(std::initializer_list<std::string> nomes) {
  for (const auto& n : nomes) {
    if (!n.empty()) return n;
  }
  return {};
}

// udev's ID_MODEL / ID_VENDOR use "_" for blanks.
std::string comEspacos(std::string s) {
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

std::string daBase(udev_hwdb* hwdb, const std::string& modalias, std::string_view chave) {
  if (!hwdb || modalias.empty()) return {};
  for (udev_list_entry* e = udev_hwdb_get_properties_list_entry(hwdb, modalias.c_str(), 0); e;
       e = udev_list_entry_get_next(e)) {
    if (chave == texto(udev_list_entry_get_name(e))) return texto(udev_list_entry_get_value(e));
  }
  return {};
}

FatosDispositivo fatos(udev_device* d, udev_hwdb* hwdb) {
  auto propriedade = [&](const char* nome) { return texto(udev_device_get_property_value(d, nome)); };
  auto atributo = [&](const char* nome) { return texto(udev_device_get_sysattr_value(d, nome)); };
  FatosDispositivo f;
  f.subsistema = texto(udev_device_get_subsystem(d));
  f.tipo = texto(udev_device_get_devtype(d));
  f.nomeSistema = texto(udev_device_get_sysname(d));
  f.caminho = texto(udev_device_get_syspath(d));
  f.driver = texto(udev_device_get_driver(d));
  f.modalias = propriedade("MODALIAS");
  if (f.subsistema == "pci") f.classePci = atributo("class");
  // The database answers from udev's own records when udev runs; the hwdb file is asked directly
  // when it does not (no /run/udev).
  f.modelo = primeiro({propriedade("ID_MODEL_FROM_DATABASE"), daBase(hwdb, f.modalias, "ID_MODEL_FROM_DATABASE"),
                       comEspacos(propriedade("ID_MODEL")), atributo("product"), atributo("name"), atributo("model")});
  f.fabricante = primeiro({propriedade("ID_VENDOR_FROM_DATABASE"), daBase(hwdb, f.modalias, "ID_VENDOR_FROM_DATABASE"),
                           comEspacos(propriedade("ID_VENDOR")), atributo("manufacturer")});
  return f;
}

Falha falhaUdev(std::string_view contexto, int r) { return Falha{"udev: " + falhaErrno(contexto, -r).texto}; }

}  // namespace

std::optional<LinhaTabela> linhaDoDispositivo(const FatosDispositivo& f) {
  if (!listado(f)) return std::nullopt;
  const int e = codigoDeErro(f);
  return LinhaTabela{{"Name", f.modelo.empty() ? f.nomeSistema : f.modelo},
                     {"PNPClass", f.subsistema},
                     {"Manufacturer", f.fabricante},
                     {"Status", e == 0 ? "OK" : "Error"},
                     {"ConfigManagerErrorCode", std::to_string(e)}};
}

Resultado<std::vector<LinhaTabela>> linhasDosDispositivos() {
  const Udev contexto(udev_new());
  if (!contexto) return falhaUdev("udev_new", -errno);
  const EnumeracaoUdev lista(udev_enumerate_new(contexto.get()));
  if (!lista) return falhaUdev("udev_enumerate_new", -errno);
  for (auto s : kBarramentos) udev_enumerate_add_match_subsystem(lista.get(), std::string(s).c_str());
  for (auto s : kClasses) udev_enumerate_add_match_subsystem(lista.get(), std::string(s).c_str());
  if (const int r = udev_enumerate_scan_devices(lista.get()); r < 0) return falhaUdev("udev_enumerate_scan_devices", r);
  // Optional: without a hardware database the names come from the kernel.
  const HwdbUdev hwdb(udev_hwdb_new(contexto.get()));

  std::vector<LinhaTabela> linhas;
  for (udev_list_entry* e = udev_enumerate_get_list_entry(lista.get()); e; e = udev_list_entry_get_next(e)) {
    // A device removed since the scan is simply skipped.
    const DispositivoUdev d(udev_device_new_from_syspath(contexto.get(), udev_list_entry_get_name(e)));
    if (!d) continue;
    if (auto linha = linhaDoDispositivo(fatos(d.get(), hwdb.get()))) linhas.push_back(std::move(*linha));
  }
  return linhas;
}

}  // namespace quorva

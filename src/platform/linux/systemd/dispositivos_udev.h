// The device table from udev.
//
// Listed: the devices on the hardware buses (pci, usb devices, pnp, virtio, hid, scsi devices, mmc,
// sdio, serio) and the devices their drivers make (net, block disks, sound cards, drm cards, input
// devices, video4linux, bluetooth adapters, nvme controllers), nothing under /sys/devices/virtual
// (loop disks, virtual interfaces...), no USB interfaces (their device is listed).
// Each row: Name (the hardware database's model, else udev's ID_MODEL, the product or name
// attribute, else the kernel name), PNPClass (the subsystem), Manufacturer (the database's vendor,
// ID_VENDOR or the manufacturer attribute), Status ("OK", or "Error" for a problem code) and
// ConfigManagerErrorCode: 28 (Windows' "drivers not installed") for a bus device that announces a
// modalias, so a driver could claim it, but has none bound; 0 otherwise. PCI bridges (base class
// 0x06) are served by the bus code itself and never count as missing a driver.
//
// Thread rules: any thread; each call has its own udev context.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/resultado.h"
#include "platform/ferramentas_sistema.h"

namespace quorva {

// What udev tells of one device, as the table's rule reads it.
struct FatosDispositivo {
  std::string subsistema;
  std::string tipo;  // DEVTYPE
  std::string nomeSistema;  // sysname
  std::string caminho;  // syspath
  std::string driver;
  std::string modalias;
  std::string classePci;  // the class attribute of a PCI device ("0x060000")
  std::string modelo;
  std::string fabricante;
};

// The row of a device, or nothing for one the table leaves out.
std::optional<LinhaTabela> linhaDoDispositivo(const FatosDispositivo& f);

// The rows in udev's order (by path); failures as "udev: " and the error.
Resultado<std::vector<LinhaTabela>> linhasDosDispositivos();

}  // namespace quorva

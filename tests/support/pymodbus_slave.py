#!/usr/bin/env python3
"""A Modbus RTU slave made with pymodbus, as an outside peer for the command-line tool's tests.

usage: pymodbus_slave.py DEVICE STATION REGISTERS_JSON [EXCEPTION]
Holds 1000 holding registers (addresses from 0), all 0 but those of REGISTERS_JSON
({"40": 253, ...}, decimal address -> word), answers STATION at 9600 baud on DEVICE, prints
"ready" once the device is open, and serves until it is killed. With EXCEPTION (a Modbus exception
code, 1 to 4), every read of holding registers is answered with that exception, framed by pymodbus.
"""
import asyncio
import json
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncSerialServer
from pymodbus.register_read_message import ReadHoldingRegistersRequest
from pymodbus.transaction import ModbusRtuFramer


async def main():
    device, station, registers = sys.argv[1], int(sys.argv[2]), json.loads(sys.argv[3])
    if len(sys.argv) > 4:
        code = int(sys.argv[4])
        ReadHoldingRegistersRequest.execute = lambda self, context: self.doException(code)
    block = ModbusSequentialDataBlock(0, [0] * 1000)
    for address, value in registers.items():
        block.setValues(int(address), [value])
    slave = ModbusSlaveContext(hr=block, zero_mode=True)
    context = ModbusServerContext(slaves={station: slave}, single=False)
    server = await StartAsyncSerialServer(context=context, framer=ModbusRtuFramer, port=device,
                                          baudrate=9600, defer_start=True)
    await server.start()
    print("ready", flush=True)
    await server.serve_forever()


asyncio.run(main())

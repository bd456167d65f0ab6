<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CalibrationFrame</name>
    <message>
        <source>“%1”中以下通道的值既不是从模块读出的，也不是在本窗口中输入的：
%2
写入后，模块中这些通道原有的值将被覆盖。仍要写入吗？</source>
        <translation>These channels of &quot;%1&quot; hold values that were neither read from the module nor typed in this window:
%2
Writing them overwrites the module&apos;s own values of these channels. Write anyway?</translation>
    </message>
    <message>
        <source>确认写入</source>
        <translation>Confirm write</translation>
    </message>
    <message>
        <source>%1 设置所有</source>
        <translation>%1 Set all</translation>
    </message>
</context>
<context>
    <name>CliText</name>
    <message>
        <source>backup 需要文件名</source>
        <translation>backup needs a file name</translation>
    </message>
    <message>
        <source>无法写入文件 %1: %2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
    <message>
        <source>已备份到 %1（ID %2）</source>
        <translation>Backed up to %1 (ID %2)</translation>
    </message>
    <message>
        <source>restore 需要文件名</source>
        <translation>restore needs a file name</translation>
    </message>
    <message>
        <source>无法读取文件 %1: %2</source>
        <translation>Cannot read the file %1: %2</translation>
    </message>
    <message>
        <source>偏移值</source>
        <translation>offset</translation>
    </message>
    <message>
        <source>B值</source>
        <translation>B value</translation>
    </message>
    <message>
        <source>已恢复 %1 个值</source>
        <translation>Restored %1 values</translation>
    </message>
    <message>
        <source>模块与文件一致，未写入</source>
        <translation>The module matches the file; nothing written</translation>
    </message>
    <message>
        <source>备份文件无效: %1</source>
        <translation>Invalid backup file: %1</translation>
    </message>
    <message>
        <source>%1 必须是 %2 到 %3 之间的整数</source>
        <translation>%1 must be a whole number from %2 to %3</translation>
    </message>
    <message>
        <source>%1 必须是 8 个数的数组</source>
        <translation>%1 must be an array of 8 numbers</translation>
    </message>
    <message>
        <source>不是 JSON（第 %1 字节: %2）</source>
        <translation>not JSON (byte %1: %2)</translation>
    </message>
    <message>
        <source>不是 krt6080e 的备份文件</source>
        <translation>not a krt6080e backup file</translation>
    </message>
    <message>
        <source>版本 %1 不受支持（本工具读版本 %2）</source>
        <translation>version %1 is not supported (this tool reads version %2)</translation>
    </message>
    <message>
        <source>缺少 settings</source>
        <translation>settings missing</translation>
    </message>
    <message>
        <source>settings.baud %1 不是可用的波特率</source>
        <translation>settings.baud %1 is not a usable baud rate</translation>
    </message>
    <message>
        <source>CH%1 的偏移值超出寄存器范围（-327.68 到 327.67）</source>
        <translation>the offset of CH%1 does not fit the register (-327.68 to 327.67)</translation>
    </message>
    <message>
        <source>CH%1 的 B值</source>
        <translation>the B value of CH%1</translation>
    </message>
    <message>
        <source>calibrate 需要 --reference T（参考温度，℃）</source>
        <translation type="vanished">calibrate needs --reference T (the reference temperature, ℃)</translation>
    </message>
    <message>
        <source>calibrate 不带参数</source>
        <translation>calibrate takes no arguments</translation>
    </message>
    <message>
        <source>参考温度超出范围: %1</source>
        <translation>Reference temperature out of range: %1</translation>
    </message>
    <message>
        <source>%1 传感器故障（错误），未写入任何偏移值</source>
        <translation>%1: sensor fault; no offset written</translation>
    </message>
    <message>
        <source>CH%1 的 %2 次读数相差 %3 ℃，超过容差 %4 ℃，未写入任何偏移值</source>
        <translation>The %2 readings of CH%1 spread %3 ℃, more than the tolerance of %4 ℃; no offset written</translation>
    </message>
    <message>
        <source>CH%1 所需的偏移值 %2 超出寄存器范围，未写入任何偏移值</source>
        <translation>CH%1 would need an offset of %2, which does not fit the register; no offset written</translation>
    </message>
    <message>
        <source>通道	读数	原偏移	新偏移	校准后	误差</source>
        <translation>Channel	Reading	Old offset	New offset	After	Error</translation>
    </message>
    <message>
        <source>校准后有通道的误差超过容差 %1 ℃</source>
        <translation type="vanished">After calibration a channel is off by more than the tolerance of %1 ℃</translation>
    </message>
    <message>
        <source>%1 的值必须是 %2 到 %3 之间的整数: &quot;%4&quot;</source>
        <translation>%1 must be a whole number from %2 to %3: &quot;%4&quot;</translation>
    </message>
    <message>
        <source>%1 的值不是数字: &quot;%2&quot;</source>
        <translation>%1 is not a number: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>波特率不在表中: &quot;%1&quot;（可用: %2）</source>
        <translation>Baud rate not in the table: &quot;%1&quot; (usable: %2)</translation>
    </message>
    <message>
        <source>%1 的值必须是 %2 到 %3 之间的数或范围（如 1-3,7）: &quot;%4&quot;</source>
        <translation>%1 must be numbers or ranges from %2 to %3 (such as 1-3,7): &quot;%4&quot;</translation>
    </message>
    <message>
        <source>选项 %1 不带值</source>
        <translation>Option %1 takes no value</translation>
    </message>
    <message>
        <source>选项 %1 需要一个值</source>
        <translation>Option %1 needs a value</translation>
    </message>
    <message>
        <source>未知选项: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>--port 需要 COMn 或设备路径</source>
        <translation>--port needs COMn or a device path</translation>
    </message>
    <message>
        <source>--parity 的值必须是 none、odd 或 even: &quot;%1&quot;</source>
        <translation>--parity must be none, odd or even: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--tolerance 必须大于 0: &quot;%1&quot;</source>
        <translation>--tolerance must be more than 0: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--interval 必须在 0 到 86400 秒之间: &quot;%1&quot;</source>
        <translation>--interval must be 0 to 86400 seconds: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--csv 需要文件名</source>
        <translation>--csv needs a file name</translation>
    </message>
    <message>
        <source>缺少命令（krt6080e-cli --help 列出命令）</source>
        <translation>No command given (krt6080e-cli --help lists them)</translation>
    </message>
    <message>
        <source>未知命令: %1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <source>命令 %1 不接受选项 %2</source>
        <translation>The command %1 does not take the option %2</translation>
    </message>
    <message>
        <source>站地址必须在 1 到 247 之间: 0（0 只用于 read offsets 和 read bvalues）</source>
        <translation type="vanished">The station address must be 1 to 247: 0 (0 is for read offsets and read bvalues only)</translation>
    </message>
    <message>
        <source>缺少 --port（COMn 或设备路径）</source>
        <translation>--port missing (COMn or a device path)</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli ports
列出 COM 端口映射：每个编号的设备，能否打开，以及不能打开的原因。
</source>
        <translation>usage: krt6080e-cli ports
Lists the COM port map: the device of each number, whether it opens, and why not.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P read temps|ntc|offsets|bvalues|settings|id|module-temp [--raw]
  temps [--hundredths]  八个通道的温度，0.1 ℃（寄存器 0x0028 起），--hundredths 为 0.01 ℃（0x003C 起）；
                        传感器故障显示 &quot;错误&quot;（JSON 中为 null，fault 为 true）
  ntc [--high]          NTC 阻值（Ω），16 位（0x0050 起），--high 为 32 位（0x0320 起）
  offsets               偏移值（℃），--station 0 时发往站 00（模块的读所有）
  bvalues               传感器B值，--station 0 同上
  settings              站地址、波特率、校验、停止位
  id                    硬件随机数
  module-temp           模块温度（℃）
  --raw                 输出寄存器原始值
</source>
        <translation>usage: krt6080e-cli --port P read temps|ntc|offsets|bvalues|settings|id|module-temp [--raw]
  temps [--hundredths]  temperatures of the eight channels, 0.1 ℃ (registers from 0x0028),
                        --hundredths 0.01 ℃ (from 0x003C);
                        a sensor fault shows as &quot;Fault&quot; (null in JSON, with fault true)
  ntc [--high]          NTC resistances (Ω), 16-bit (from 0x0050), --high 32-bit (from 0x0320)
  offsets               offsets (℃); with --station 0 sent to station 00 (the module&apos;s read-all)
  bvalues               sensor B values; --station 0 as above
  settings              station address, baud rate, parity, stop bits
  id                    hardware random number
  module-temp           module temperature (℃)
  --raw                 print the registers&apos; raw values
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P write offset|bvalue CH=VALUE...
  offset  偏移值，℃，乘 100 后须在 -32768 到 32767 之间（如 1=-0.5 3=0.25）
  bvalue  传感器B值，-32768 到 32767（读回为 0 到 65535）
八个通道都给出时用一个请求（功能码 16）写入，否则逐个写入（功能码 06）。
写入后读回比较，除非 --no-verify。
</source>
        <translation>usage: krt6080e-cli --port P write offset|bvalue CH=VALUE...
  offset  offset in ℃; times 100 it must be -32768 to 32767 (such as 1=-0.5 3=0.25)
  bvalue  sensor B value, -32768 to 32767 (read back as 0 to 65535)
All eight channels given are written in one request (function 16), others one by one (function 06).
Read back and compared after the write, unless --no-verify.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P set station N | baud RATE | parity none|odd|even | stop 1|1.5|2
写模块的通信参数并读回比较，除非 --no-verify。
  station  1 到 247
  baud     1200 2400 4800 9600 19200 38400 57600 115200（本工具能打开的速率）
</source>
        <translation type="vanished">usage: krt6080e-cli --port P set station N | baud RATE | parity none|odd|even | stop 1|1.5|2
Writes a line setting of the module and reads it back to compare, unless --no-verify.
  station  1 to 247
  baud     1200 2400 4800 9600 19200 38400 57600 115200 (the rates this tool can open)
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P restart
重启模块（写保护值到 0x0025），并比较模块的回显。
</source>
        <translation>usage: krt6080e-cli --port P restart
Restarts the module (writes the guard value to 0x0025) and compares the module&apos;s echo.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P reset
复位通信参数（写保护值到 0x0109）：上电后 2 秒内发送有效，模块恢复为 9600、8 位数据、无校验、
1 位停止位、站地址 1。模块回显保护值时显示 &quot;复位成功&quot;。
</source>
        <translation>usage: krt6080e-cli --port P reset
Resets the line settings (writes the guard value to 0x0109): taken within 2 s of power-up; the module
goes back to 9600, 8 data bits, no parity, 1 stop bit, station address 1. Prints &quot;Reset done&quot; when
the module echoes the guard value.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli scan [--ports LIST] [--bauds LIST] [--stations RANGE] [--timeout MS]
对每个端口、波特率和站地址发一个读站地址的请求（单播），应答的模块逐个输出。
  --ports    COM 编号，如 1,3 或 1-4（默认：映射中的全部端口；或 --port 的一个端口）
  --bauds    波特率列表（默认：全部可用速率）
  --stations 站地址范围（默认 1-247）
每次尝试等待 --timeout 毫秒（默认 50）。
</source>
        <translation type="vanished">usage: krt6080e-cli scan [--ports LIST] [--bauds LIST] [--stations RANGE] [--timeout MS]
Sends one read of the station address register (unicast) per port, baud rate and station address,
and prints each module that answers.
  --ports    COM numbers, such as 1,3 or 1-4 (default: every port of the map; or the one port of --port)
  --bauds    list of baud rates (default: every usable rate)
  --stations range of station addresses (default 1-247)
Each try waits --timeout milliseconds (default 50).
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P calibrate --reference T [--channels LIST] [--samples N]
                   [--tolerance X] [--interval S]
以 0.01 ℃ 读各通道 N 次（默认 5 次，间隔 S 秒，默认 0.2），取均值，算出使读数等于参考温度 T 的偏移值，
写入并读回，再读温度，报告各通道校准后的误差。
有通道传感器故障，或某通道 N 次读数的最大差超过容差 X（默认 0.2 ℃）时拒绝，不写任何值（退出码 8）。
校准后误差超过容差时退出码为 6。
</source>
        <translation type="vanished">usage: krt6080e-cli --port P calibrate --reference T [--channels LIST] [--samples N]
                   [--tolerance X] [--interval S]
Reads each channel N times at 0.01 ℃ (default 5, S seconds apart, default 0.2), takes the mean, works out the offset
that makes the reading equal the reference temperature T, writes and reads it back, reads the temperatures again and
reports each channel&apos;s error after calibration.
Refuses and writes nothing (exit code 8) when a channel has a sensor fault, or the N readings of a channel spread more
than the tolerance X (default 0.2 ℃).
Exit code 6 when an error after calibration exceeds the tolerance.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P restore FILE
先检查文件（格式、版本、取值范围），有误时不发送任何请求（退出码 7）；然后只写与模块不同的值，
读回比较。文件不会被修改。通信参数最后写入。
</source>
        <translation>usage: krt6080e-cli --port P restore FILE
Checks the file first (format, version, ranges) and sends nothing when it is bad (exit code 7); then
writes only the values that differ from the module&apos;s and reads them back to compare. The file is not
changed. The line settings are written last.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P watch [--interval S] [--count N] [--csv FILE] [--hundredths]
每 S 秒（默认 1）读一次八个通道的温度，输出一行；--csv 把每行（带 ISO 8601 时间）写入文件，
每行写后立即刷新。--count 读 N 次后结束。
</source>
        <translation type="vanished">usage: krt6080e-cli --port P watch [--interval S] [--count N] [--csv FILE] [--hundredths]
Reads the eight channels&apos; temperatures every S seconds (default 1) and prints a line; --csv writes each line (with an
ISO 8601 time) to the file, flushed as it is written. --count ends after N reads.
</translation>
    </message>
    <message>
        <source>（krt6080e-cli --help 显示用法）</source>
        <translation>(krt6080e-cli --help shows the usage)</translation>
    </message>
    <message>
        <source>：可以打开</source>
        <translation>: opens</translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>No serial port found!</translation>
    </message>
    <message>
        <source>未发现串口!
</source>
        <translation>No serial port found!
</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>站地址: %1
波特率代码: %2
校验代码: %3
停止位代码: %4</source>
        <translation>Station address: %1
Baud rate code: %2
Parity code: %3
Stop bits code: %4</translation>
    </message>
    <message>
        <source>站地址: %1
波特率: %2
校验: %3
停止位: %4</source>
        <translation>Station address: %1
Baud rate: %2
Parity: %3
Stop bits: %4</translation>
    </message>
    <message>
        <source>read 需要一个参数: %1</source>
        <translation>read needs one argument: %1</translation>
    </message>
    <message>
        <source>--hundredths 只用于 read temps</source>
        <translation>--hundredths is for read temps only</translation>
    </message>
    <message>
        <source>--high 只用于 read ntc</source>
        <translation>--high is for read ntc only</translation>
    </message>
    <message>
        <source>模块温度: %1</source>
        <translation>Module temperature: %1</translation>
    </message>
    <message>
        <source>发送: </source>
        <translation>Sent: </translation>
    </message>
    <message>
        <source>接收: </source>
        <translation>Received: </translation>
    </message>
    <message>
        <source>端口 COM%1 不存在（COM 映射中没有这个编号）</source>
        <translation type="vanished">Port COM%1 does not exist (the COM map has no such number)</translation>
    </message>
    <message>
        <source>端口 %1 不接受波特率 %2</source>
        <translation>Port %1 does not take the baud rate %2</translation>
    </message>
    <message>
        <source>%1	%2	%3	站 %4%5</source>
        <translation>%1	%2	%3	station %4%5</translation>
    </message>
    <message>
        <source>找到 %1 个模块</source>
        <translation type="vanished">Found %1 module(s)</translation>
    </message>
    <message>
        <source>没有能打开的端口</source>
        <translation>No port could be opened</translation>
    </message>
    <message>
        <source>未找到模块</source>
        <translation>No module found</translation>
    </message>
    <message>
        <source>站 %1 异常应答: %2</source>
        <translation>Station %1 exception reply: %2</translation>
    </message>
    <message>
        <source>端口 %1 不存在（COM 映射中没有这个编号）</source>
        <translation type="vanished">Port %1 does not exist (the COM map has no such number)</translation>
    </message>
    <message>
        <source>站 %1 %2（共试 %3 次）</source>
        <translation>Station %1: %2 (tries: %3)</translation>
    </message>
    <message>
        <source>CH%1 的%2读回为 %3，写入的是 %4</source>
        <translation>CH%1 %2 read back as %3, written %4</translation>
    </message>
    <message>
        <source>%1读回为 %2，写入的是 %3</source>
        <translation>%1 read back as %2, written %3</translation>
    </message>
    <message>
        <source>watch 不带参数</source>
        <translation>watch takes no arguments</translation>
    </message>
    <message>
        <source>缺少 CH=VALUE</source>
        <translation>CH=VALUE missing</translation>
    </message>
    <message>
        <source>参数必须是 CH=VALUE: &quot;%1&quot;</source>
        <translation>Arguments must be CH=VALUE: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>通道号必须在 1 到 8 之间: %1</source>
        <translation>The channel must be 1 to 8: %1</translation>
    </message>
    <message>
        <source>通道 %1 给出了两次</source>
        <translation>Channel %1 given twice</translation>
    </message>
    <message>
        <source>CH%1 的%2不是数字或超出寄存器范围: &quot;%3&quot;</source>
        <translation>CH%1 %2 is not a number or does not fit the register: &quot;%3&quot;</translation>
    </message>
    <message>
        <source>write 需要 offset 或 bvalue</source>
        <translation>write needs offset or bvalue</translation>
    </message>
    <message>
        <source>set 需要两个参数: station N | baud RATE | parity P | stop S</source>
        <translation>set needs two arguments: station N | baud RATE | parity P | stop S</translation>
    </message>
    <message>
        <source>站地址必须在 1 到 247 之间: %1</source>
        <translation type="vanished">The station address must be 1 to 247: %1</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>station address</translation>
    </message>
    <message>
        <source>波特率不在表中: &quot;%1&quot;（可用: 1200 2400 4800 9600 19200 38400 57600 115200）</source>
        <translation type="vanished">Baud rate not in the table: &quot;%1&quot; (usable: 1200 2400 4800 9600 19200 38400 57600 115200)</translation>
    </message>
    <message>
        <source>波特率代码</source>
        <translation>baud rate code</translation>
    </message>
    <message>
        <source>校验必须是 none、odd 或 even: &quot;%1&quot;</source>
        <translation>Parity must be none, odd or even: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>校验代码</source>
        <translation>parity code</translation>
    </message>
    <message>
        <source>停止位必须是 1、1.5 或 2: &quot;%1&quot;</source>
        <translation>Stop bits must be 1, 1.5 or 2: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>停止位代码</source>
        <translation>stop bits code</translation>
    </message>
    <message>
        <source>set 需要 station、baud、parity 或 stop</source>
        <translation>set needs station, baud, parity or stop</translation>
    </message>
    <message>
        <source>%1 不带参数</source>
        <translation>%1 takes no arguments</translation>
    </message>
    <message>
        <source>复位成功</source>
        <translation>Reset done</translation>
    </message>
    <message>
        <source>已发送复位命令</source>
        <translation>Reset sent</translation>
    </message>
    <message>
        <source>模块已重启</source>
        <translation>Module restarted</translation>
    </message>
    <message>
        <source>已发送重启命令</source>
        <translation>Restart sent</translation>
    </message>
    <message>
        <source>线路上一直有数据，请求未发送</source>
        <translation>the line never went quiet; request not sent</translation>
    </message>
    <message>
        <source>丢弃: </source>
        <translation>Dropped: </translation>
    </message>
    <message>
        <source>%1 未写入（仍为 %2）: %3</source>
        <translation>%1 not written (still %2): %3</translation>
    </message>
    <message>
        <source>settings.%1 必须是 %2</source>
        <translation>settings.%1 must be %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>站地址 %1 不在 1 到 247 之间，模块不接受</source>
        <translation>Station address %1 is not between 1 and 247; the module does not accept it</translation>
    </message>
    <message>
        <source>波特率代码 %1 不是模块可用的速率</source>
        <translation>Baud rate code %1 is not a rate the module supports</translation>
    </message>
    <message>
        <source>波特率代码 %1（%2）：本工具无法以该速率与模块通信</source>
        <translation>Baud rate code %1 (%2): this tool cannot talk to the module at that rate</translation>
    </message>
    <message>
        <source>代码 %1 不在 0 到 2 之间，模块不接受</source>
        <translation>Code %1 is not between 0 and 2; the module does not accept it</translation>
    </message>
    <message>
        <source>无法读取文件 %1: 不是普通文件</source>
        <translation>Cannot read file %1: not a regular file</translation>
    </message>
    <message>
        <source>备份文件无效: 文件大于 %1 KiB</source>
        <translation>Invalid backup file: larger than %1 KiB</translation>
    </message>
    <message>
        <source>键 &quot;%1&quot; 出现了两次</source>
        <translation>key &quot;%1&quot; given twice</translation>
    </message>
    <message>
        <source>缺少 version</source>
        <translation>version missing</translation>
    </message>
    <message>
        <source>version 必须是整数: %1</source>
        <translation>version must be an integer: %1</translation>
    </message>
    <message>
        <source>1 到 %1</source>
        <translation>1 to %1</translation>
    </message>
    <message>
        <source>%1 的值必须是 ISO 8601 日期或时间（如 2026-12-31 或 2026-12-31T08:00）: &quot;%2&quot;</source>
        <translation>%1 must be an ISO 8601 date or date and time (such as 2026-12-31 or 2026-12-31T08:00): &quot;%2&quot;</translation>
    </message>
    <message>
        <source>--serial 需要序列号，或 - 从标准输入逐行读取</source>
        <translation>--serial needs a serial number, or - to read them one per line from standard input</translation>
    </message>
    <message>
        <source>%1 需要文件名</source>
        <translation>%1 needs a file name</translation>
    </message>
    <message>
        <source>--result 的值必须是 pass、fail 或 aborted: &quot;%1&quot;</source>
        <translation>--result must be pass, fail or aborted: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>commission 需要 --serial SN（或 --serial - 从标准输入读取）</source>
        <translation>commission needs --serial SN (or --serial - to read from standard input)</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli [选项] 命令 [参数]
KRT6080E 八通道 NTC 温度变送器的命令行调试工具（Modbus RTU）。

命令:
  ports                          列出 COM 端口映射，以及每个端口能否打开
  read temps [--hundredths]      读八个通道的温度（0.1 ℃，或 0.01 ℃）
  read ntc [--high]              读八个通道的 NTC 阻值（16 位，或 32 位）
  read offsets | bvalues         读偏移值 / 传感器B值
  read settings | id | module-temp  读通信参数 / 硬件随机数 / 模块温度
  write offset CH=VALUE...       写偏移值（℃，两位小数）
  write bvalue CH=VALUE...       写传感器B值
  set station N | baud RATE | parity none|odd|even | stop 1|1.5|2
                                 写模块的站地址和通信参数
  restart | reset                重启模块 / 复位通信参数（上电后 2 秒内有效）
  scan                           按端口、波特率和站地址查找模块
  calibrate --reference T        按参考温度校准各通道的偏移值
  backup FILE | restore FILE     备份 / 恢复模块的参数、偏移值和B值（JSON 文件）
  watch                          连续读温度，每次一行（或 CSV 一行）
</source>
        <translation type="vanished">usage: krt6080e-cli [options] command [arguments]
Command-line commissioning tool for the KRT6080E, an eight-channel NTC temperature transmitter
(Modbus RTU).

Commands:
  ports                          list the COM port map and whether each port opens
  read temps [--hundredths]      read the eight channels&apos; temperatures (0.1 ℃, or 0.01 ℃)
  read ntc [--high]              read the eight channels&apos; NTC resistances (16-bit, or 32-bit)
  read offsets | bvalues         read the offsets / sensor B values
  read settings | id | module-temp  read the line settings / hardware random number /
                                 module temperature
  write offset CH=VALUE...       write offsets (℃, two decimals)
  write bvalue CH=VALUE...       write sensor B values
  set station N | baud RATE | parity none|odd|even | stop 1|1.5|2
                                 write the module&apos;s station address and line settings
  restart | reset                restart the module / reset its line settings (within 2 s of
                                 power-up)
  scan                           search for modules by port, baud rate and station address
  calibrate --reference T        calibrate the channels&apos; offsets to a reference temperature
  backup FILE | restore FILE     back up / restore the settings, offsets and B values (JSON file)
  watch                          read the temperatures again and again, one line (or CSV row) each
</translation>
    </message>
    <message>
        <source>  commission --serial SN         调试一个模块：查找、读取、写入目标参数、校准、备份，并记录结果
  records [show SN]              列出调试记录 / 一个模块的全部记录
</source>
        <translation type="vanished">  commission --serial SN         commission a module: find, read, write the target settings, calibrate,
                                 back up, and record the result
  records [show SN]              list the commissioning records / one module&apos;s whole history
</translation>
    </message>
    <message>
        <source>  krt6080e-cli 命令 --help       显示命令的帮助

选项:
  --port COMn|设备    端口（COM 编号按窗口程序的 COM 映射，或设备路径）
                      串口服务器：tcp://主机:端口（原始 TCP）或 rfc2217://主机:端口
  --baud RATE         波特率（默认 9600）: 300 600 1200 2400 4800 9600 19200 38400 57600 115200
  --parity P          校验: none（默认）、odd、even
  --stop S            停止位: 1（默认）或 2
  --station N         站地址 1 到 247（默认 1）；0 只用于模块的读所有（read offsets / bvalues）
  --timeout MS        等待应答的毫秒数（默认 300，scan 默认 50）
  --byte-timeout MS   应答中途静默多久算作应答不完整（默认 500 毫秒）
  --retries N         无应答或应答有误时的重试次数（默认 2，scan 默认 0）
  --connect-timeout MS  连接串口服务器的毫秒数（默认 3000，或环境变量 KRT6080E_CONNECT_TIMEOUT）
  --json              在标准输出上输出一个 JSON 文档
  --quiet             标准输出上不输出结果（只看退出码）
  --verbose           在标准错误上输出每一帧（十六进制）和时间（毫秒）
  --no-verify         写入后不读回比较
  --lang zh|en        输出的语言（默认按系统的语言）
  --help              显示帮助
</source>
        <translation type="vanished">  krt6080e-cli COMMAND --help    show the help of a command

Options:
  --port COMn|DEVICE  port (a COM number of the window program&apos;s COM map, or a device path)
                      serial servers: tcp://HOST:PORT (raw TCP) or rfc2217://HOST:PORT
  --baud RATE         baud rate (default 9600): 300 600 1200 2400 4800 9600 19200 38400 57600 115200
  --parity P          parity: none (default), odd, even
  --stop S            stop bits: 1 (default) or 2
  --station N         station address 1 to 247 (default 1); 0 only for the module&apos;s read-all
                      (read offsets / bvalues)
  --timeout MS        milliseconds to wait for a reply (default 300, scan 50)
  --byte-timeout MS   a silence this long within a reply ends it as incomplete (default 500 ms)
  --retries N         retries after no reply or a bad reply (default 2, scan 0)
  --connect-timeout MS  milliseconds to connect to a serial server (default 3000, or the
                      environment variable KRT6080E_CONNECT_TIMEOUT)
  --json              print one JSON document on standard output
  --quiet             print no results on standard output (the exit code only)
  --verbose           print every frame (hex) and its time (ms) on standard error
  --no-verify         do not read back and compare after a write
  --lang zh|en        language of the output (default: the system&apos;s language)
  --help              show this help
</translation>
    </message>
    <message>
        <source>  --version           显示版本
</source>
        <translation>  --version           show the version
</translation>
    </message>
    <message>
        <source>
退出码:
  0 完成  2 用法错误  3 端口无法打开  4 无应答  5 异常应答  6 校验（读回比较）失败
  7 文件错误  8 拒绝执行（校准条件不满足）
</source>
        <translation>
Exit codes:
  0 done  2 usage error  3 port will not open  4 no reply  5 exception reply
  6 verification (read-back) failed  7 bad file  8 refused (calibration conditions not met)
</translation>
    </message>
    <message>
        <source>  9 有模块未通过调试（commission）  130 / 143 被 Ctrl-C / SIGTERM 中止（端口已关闭）
</source>
        <translation>  9 a module did not pass (commission)  130 / 143 stopped by Ctrl-C / SIGTERM (port closed)
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P backup FILE
把模块的通信参数、偏移值、B值、硬件随机数和时间写入 JSON 文件（version 2）。
</source>
        <translation>usage: krt6080e-cli --port P backup FILE
Writes the module&apos;s line settings, offsets, B values, hardware random number and the time
to a JSON file (version 2).
</translation>
    </message>
    <message>
        <source>记录各参数的原始代码：模块的任何参数都能备份，备份文件都能恢复。
</source>
        <translation>Records each setting&apos;s raw code: any module can be backed up, and every backup file restores.
</translation>
    </message>
    <message>
        <source>只读普通文件（最大 64 KiB），拒绝重复的键。模块无法接受的值（如站地址 0、本工具
无法通信的波特率）不写入，并说明原因；只有读回不符时退出码为 6。
</source>
        <translation>Reads regular files only (at most 64 KiB) and refuses a key given twice. Values the module cannot take
(such as station address 0, or a baud rate this tool cannot talk at) are not written, with the reason;
exit code 6 only when a read-back does not match.
</translation>
    </message>
    <message>
        <source>模块在重启后（restart）才使用新的通信参数。
</source>
        <translation type="vanished">The module uses new line settings only after its restart (restart).
</translation>
    </message>
    <message>
        <source>常用波特率先试；每个波特率在标准错误上输出一行进度。
</source>
        <translation type="vanished">The common baud rates are tried first; a progress line for each baud rate goes to standard error.
</translation>
    </message>
    <message>
        <source>CSV 文件与趋势窗口的格式相同。无应答时留一个空行（计数）并继续。
--json 每次读数输出一行 JSON（JSON lines），最后一行为汇总。
</source>
        <translation>The CSV file has the trend window&apos;s format. A sample without a reply leaves an empty row (counted)
and the watch goes on. --json prints one JSON line per sample (JSON lines), the summary last.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P commission --serial SN|- [--station N] [--baud B] [--parity P] [--stop S]
                   [--reference T [--tolerance D]] [--operator NAME] [--record FILE] [--db FILE]
                   [--find-station N] [--find-baud B]
调试一个模块（--serial - 时从标准输入逐行读序列号，逐个调试，直到输入结束）：
  1. 查找：按常用波特率依次向站 0 读一次，得到模块的站地址和波特率（--find-station/--find-baud 跳过查找）
  2. 读取：通信参数、ID、偏移值、B值、温度、模块温度
  3. 写入与目标不同的参数（--station --baud --parity --stop），重启模块，以新参数读回
  4. 有 --reference 时按 calibrate 的规则校准偏移值，再读温度：各通道与参考温度之差
     须在 --tolerance（默认 0.2 ℃）以内
  5. 备份模块最终的参数（写入记录）
每一步在标准错误上输出一行，最后输出结果行。每个模块的记录（无论通过、失败、无应答或中止）
写入 SQLite 数据库（默认在用户数据目录，--db 指定其他文件），--record 另以 JSON lines 追加。
退出码: 0 全部通过，9 有模块未通过。
</source>
        <translation type="vanished">usage: krt6080e-cli --port P commission --serial SN|- [--station N] [--baud B] [--parity P] [--stop S]
                   [--reference T [--tolerance D]] [--operator NAME] [--record FILE] [--db FILE]
                   [--find-station N] [--find-baud B]
Commissions a module (with --serial -, reads serial numbers one per line from standard input, one unit
after another, until the end of the input):
  1. find: one read at station 0 per baud rate, the common rates first, gives the module&apos;s station
     address and baud rate (--find-station/--find-baud skip the search)
  2. read: line settings, ID, offsets, B values, temperatures, module temperature
  3. write the settings that differ from the target (--station --baud --parity --stop), restart the
     module, read them back at the new settings
  4. with --reference, calibrate the offsets as calibrate does, then read the temperatures: every
     channel within --tolerance (default 0.2 ℃) of the reference
  5. back up the module as left (into the record)
One line per step goes to standard error, then the result line. Each module&apos;s record (pass, fail, no
reply or aborted) goes to an SQLite database (in the user&apos;s data folder unless --db names another file);
--record appends it as JSON lines as well.
Exit codes: 0 all passed, 9 a module did not pass.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli records [--serial SN] [--result pass|fail|aborted] [--since TIME]
                   [--until TIME] [--json|--csv] [--db FILE]
       krt6080e-cli records show SN
列出调试记录（最新的在前）；show 输出一个模块的全部记录（每一步和数值）。
TIME 为 ISO 8601 日期或时间（如 2026-12-31 或 2026-12-31T08:00）。
</source>
        <translation type="vanished">usage: krt6080e-cli records [--serial SN] [--result pass|fail|aborted] [--since TIME]
                   [--until TIME] [--json|--csv] [--db FILE]
       krt6080e-cli records show SN
Lists the commissioning records (newest first); show prints one module&apos;s whole history (every step and value).
TIME is an ISO 8601 date or date and time (such as 2026-12-31 or 2026-12-31T08:00).
</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>aborted</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>%1 %2: %3（%4 ms）%5</source>
        <translation>%1 %2: %3 (%4 ms)%5</translation>
    </message>
    <message>
        <source>站 %1，%2 波特</source>
        <translation>station %1, %2 baud</translation>
    </message>
    <message>
        <source>未找到模块：站 %1 在 %2 个速率上均无应答；请检查接线和电源，或用 --find-baud、--find-station 指定</source>
        <translation type="vanished">Module not found: no reply at station %1 at any of %2 rates; check the wiring and power, or give --find-baud, --find-station</translation>
    </message>
    <message>
        <source>%1 %2→%3</source>
        <translation>%1 %2→%3</translation>
    </message>
    <message>
        <source>重启后%1为 %2，目标是 %3</source>
        <translation>After the restart the %1 is %2, the target is %3</translation>
    </message>
    <message>
        <source>%1；重启后 %2 ms 以新参数应答</source>
        <translation>%1; answered at the new settings %2 ms after the restart</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>校准后与参考温度 %1 ℃ 之差超过 %2 ℃: %3</source>
        <translation>After calibration more than %2 ℃ from the reference %1 ℃: %3</translation>
    </message>
    <message>
        <source>最大误差 %1 ℃</source>
        <translation>largest error %1 ℃</translation>
    </message>
    <message>
        <source>查找模块</source>
        <translation>Find module</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>ID %1</source>
        <translation>ID %1</translation>
    </message>
    <message>
        <source>写入参数并重启</source>
        <translation>Write settings and restart</translation>
    </message>
    <message>
        <source>校准</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>备份</source>
        <translation>Back up</translation>
    </message>
    <message>
        <source>模块没有波特率 %1</source>
        <translation type="vanished">The module has no baud rate %1</translation>
    </message>
    <message>
        <source>commission 不带参数</source>
        <translation>commission takes no arguments</translation>
    </message>
    <message>
        <source>--tolerance 只与 --reference 一起使用</source>
        <translation type="vanished">--tolerance is used only with --reference</translation>
    </message>
    <message>
        <source>%1 个模块未通过，%2 个通过</source>
        <translation type="vanished">%1 modules did not pass, %2 passed</translation>
    </message>
    <message>
        <source>已被 Ctrl-C 中止，端口已关闭</source>
        <translation>Stopped by Ctrl-C, port closed</translation>
    </message>
    <message>
        <source>已被信号 %1 中止，端口已关闭</source>
        <translation>Stopped by signal %1, port closed</translation>
    </message>
    <message>
        <source>records 不带参数，或 records show SN</source>
        <translation type="vanished">records takes no arguments, or records show SN</translation>
    </message>
    <message>
        <source>--json 与 --csv 只能选一个</source>
        <translation>Choose one of --json and --csv</translation>
    </message>
    <message>
        <source>记录数据库 %1 不存在（还没有调试记录）</source>
        <translation>Record database %1 does not exist (no commissioning records yet)</translation>
    </message>
    <message>
        <source>  原值: %1</source>
        <translation>  as found: %1</translation>
    </message>
    <message>
        <source>  最终: %1</source>
        <translation>  as left: %1</translation>
    </message>
    <message>
        <source>  参考温度 %1 ℃，容差 %2 ℃</source>
        <translation>  reference %1 ℃, tolerance %2 ℃</translation>
    </message>
    <message>
        <source>没有符合条件的记录</source>
        <translation>No matching records</translation>
    </message>
    <message>
        <source>%1 %2 波特：查找 %3 个站地址（第 %4/%5 个速率）</source>
        <translation>%1 %2 baud: searching %3 station addresses (rate %4/%5)</translation>
    </message>
    <message>
        <source>：请检查 --baud、--station 是否与模块一致，接线是否正确，或用 scan 查找模块</source>
        <translation>; check that --baud and --station match the module and that it is wired correctly, or find it with scan</translation>
    </message>
    <message>
        <source>CH%1 写入失败，未写入任何通道: %2</source>
        <translation>Writing CH%1 failed, no channel written: %2</translation>
    </message>
    <message>
        <source>已写入 %1；CH%2 写入失败，其余未写入: %3</source>
        <translation>Written %1; writing CH%2 failed, the rest not written: %3</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>模块重启后才使用新的设置（krt6080e-cli restart）</source>
        <translation>The module uses the new setting after its restart (krt6080e-cli restart)</translation>
    </message>
    <message>
        <source>；已写回原偏移值</source>
        <translation>; the old offsets were written back</translation>
    </message>
    <message>
        <source>calibrate 需要 --reference T（参考温度，℃）或 --reference-from COMMAND</source>
        <translation>calibrate needs --reference T (the reference temperature, ℃) or --reference-from COMMAND</translation>
    </message>
    <message>
        <source>%1 必须是 1 到 247 之间的站地址（0 是所有模块的读所有地址，只用于 read offsets、read bvalues 和 backup）: &quot;%2&quot;</source>
        <translation>%1 must be a station address from 1 to 247 (0 is every module&apos;s read-all address, for read offsets, read bvalues and backup only): &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1中有控制字符（U+%2），不接受: &quot;%3&quot;</source>
        <translation>The %1 contains a control character (U+%2) and is refused: &quot;%3&quot;</translation>
    </message>
    <message>
        <source>%1不是有效的 UTF-8 文字，不接受: %2</source>
        <translation>The %1 is not valid UTF-8 text and is refused: %2</translation>
    </message>
    <message>
        <source>--reference-from 需要一个命令</source>
        <translation>--reference-from needs a command</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>serial number</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>operator name</translation>
    </message>
    <message>
        <source>--reference 与 --reference-from 只能选一个</source>
        <translation>--reference and --reference-from: only one of the two</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P set station N | baud RATE | parity none|odd|even | stop 1|1.5|2
写模块的通信参数并读回比较，除非 --no-verify。
  station  1 到 247
  baud     %1（本工具能打开的速率）
模块在重启后（restart）才使用新的通信参数。
</source>
        <translation>usage: krt6080e-cli --port P set station N | baud RATE | parity none|odd|even | stop 1|1.5|2
Writes a line setting of the module and reads it back to compare, unless --no-verify.
  station  1 to 247
  baud     %1 (the rates this tool can open)
The module uses new line settings once it restarts (restart).
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli scan [--ports LIST] [--bauds LIST] [--stations RANGE] [--first] [--all] [--timeout MS]
先快速查找：每个端口、每个波特率（常用的先试）向站 0 读一次站地址，应答的模块逐个输出。
再按站地址逐个查找（单播），只在以下情况：--all（线路上有多个模块时用），
某个波特率上站 0 的应答是乱码（多个模块同时应答），或给出了 --stations。
  --ports    COM 编号，如 1,3 或 1-4（默认：映射中的全部端口；或 --port 的一个端口）
  --bauds    波特率列表（默认：%1）
  --stations 站地址范围（默认 1-247）
  --first    找到第一个模块即结束
每次尝试等待 --timeout 毫秒（默认 %2）。在终端上显示进度（波特率、站地址、剩余时间），
否则每个波特率在标准错误上输出一行进度。
</source>
        <translation>usage: krt6080e-cli scan [--ports LIST] [--bauds LIST] [--stations RANGE] [--first] [--all] [--timeout MS]
First a quick search: one read of the station address at station 0 per port and baud rate (the common
rates first); each module that answers is printed.
Then a search station by station (unicast), only with --all (for a line with several modules), at a rate
where the answer at station 0 was garbled (several modules answering at once), or when --stations is given.
  --ports    COM numbers, such as 1,3 or 1-4 (default: every port of the map; or the one port of --port)
  --bauds    list of baud rates (default: %1)
  --stations range of station addresses (default 1-247)
  --first    stop at the first module found
Each try waits --timeout milliseconds (default %2). On a terminal the progress is shown (baud rate,
station, time left), otherwise a line on standard error as each baud rate begins.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P calibrate --reference T|--reference-from COMMAND
                   [--channels LIST] [--samples N] [--tolerance X] [--interval S]
以 0.01 ℃ 读各通道 N 次（默认 %1 次，间隔 S 秒，默认 %2），取均值，算出使读数等于参考温度 T 的偏移值，
写入并读回，再读温度，报告各通道校准后的误差。
有通道传感器故障，或某通道 N 次读数（与参考温度之差）的最大差超过容差 X（默认 %3 ℃）时拒绝，不写任何值（退出码 8）。
校准后误差超过容差时退出码为 6。
</source>
        <translation>usage: krt6080e-cli --port P calibrate --reference T|--reference-from COMMAND
                   [--channels LIST] [--samples N] [--tolerance X] [--interval S]
Reads each channel N times at 0.01 ℃ (default %1, S seconds apart, default %2), takes the mean, works out the offset
that makes the reading equal the reference temperature T, writes and reads it back, reads the temperatures again and
reports each channel&apos;s error after calibration.
Refuses and writes nothing (exit code 8) when a channel has a sensor fault, or the N readings of a channel (less the
reference) spread more than the tolerance X (default %3 ℃).
Exit code 6 when an error after calibration exceeds the tolerance.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P watch [--interval S] [--count N] [--csv FILE] [--hundredths]
每 S 秒（默认 %1）读一次八个通道的温度，输出一行；--csv 把每行写入文件，
每行写后立即刷新。--count 读 N 次后结束。
时间为本地时间，带与 UTC 的时差（ISO 8601，如 2026-03-01T08:00:00.000+08:00）。
在终端上先输出一行表头。
</source>
        <translation>usage: krt6080e-cli --port P watch [--interval S] [--count N] [--csv FILE] [--hundredths]
Reads the eight channels&apos; temperatures every S seconds (default %1) and prints a line; --csv writes each line to the
file, flushed as it is written. --count ends after N reads.
Times are local time with the offset from UTC (ISO 8601, such as 2026-03-01T08:00:00.000+08:00).
On a terminal a header line comes first.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli --port P commission --serial SN|- [--station N] [--baud B] [--parity P] [--stop S]
                   [--reference T|--reference-from COMMAND [--tolerance D]] [--operator NAME]
                   [--record FILE] [--db FILE] [--find-station N] [--find-baud B]
调试一个模块（--serial - 时从标准输入逐行读序列号，逐个调试，直到输入结束；
标准输入是终端时，提示扫描每个序列号，等模块应答后开始，结果出来后等模块取下再提示下一个）：
  1. 查找：按常用波特率依次向站 0 读一次，得到模块的站地址和波特率（--find-station/--find-baud 跳过查找）
  2. 读取：通信参数、ID、偏移值、B值、温度、模块温度；ID 与上一个模块相同时为未更换模块，不通过
  3. 写入与目标不同的参数（--station --baud --parity --stop），重启模块，以新参数读回
  4. 有 --reference 或 --reference-from 时按 calibrate 的规则校准偏移值（读 %1 次，间隔 %2 秒），再读温度：
     各通道与参考温度之差须在 --tolerance（默认 %3 ℃）以内
  5. 备份模块最终的参数（写入记录）
每一步在标准错误上输出一行，最后输出结果行。每个模块的记录（无论通过、失败、无应答或中止）
写入 SQLite 数据库（默认在用户数据目录，--db 指定其他文件），--record 另以 JSON lines 追加。
序列号和 --operator 须为不含控制字符的 UTF-8 文字；操作员默认为系统的登录名。
退出码: 0 全部通过，9 有模块未通过。
</source>
        <translation>usage: krt6080e-cli --port P commission --serial SN|- [--station N] [--baud B] [--parity P] [--stop S]
                   [--reference T|--reference-from COMMAND [--tolerance D]] [--operator NAME]
                   [--record FILE] [--db FILE] [--find-station N] [--find-baud B]
Commissions a module (with --serial -, reads serial numbers one a line from standard input, one unit
after another, until the end of the input; when standard input is a terminal, asks for each serial number,
starts once the module answers, and after the result waits for the module to be removed before asking again):
  1. find: one read at station 0 per baud rate, the common rates first, gives the module&apos;s station
     address and baud rate (--find-station/--find-baud skip the search)
  2. read: line settings, ID, offsets, B values, temperatures, module temperature; an ID equal to the
     previous module&apos;s is a module not swapped, which does not pass
  3. write the settings that differ from the target (--station --baud --parity --stop), restart the
     module, read them back at the new settings
  4. with --reference or --reference-from, calibrate the offsets as calibrate does (%1 reads, %2 s apart),
     then read the temperatures: every channel within --tolerance (default %3 ℃) of the reference
  5. back up the module as left (into the record)
One line per step goes to standard error, then the result line. Each module&apos;s record (pass, fail, no
reply or aborted) goes to an SQLite database (in the user&apos;s data folder unless --db names another file);
--record appends it as JSON lines as well.
Serial numbers and --operator must be UTF-8 text without control characters; the operator is the
system&apos;s login name unless given.
Exit codes: 0 all passed, 9 a module did not pass.
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli help [命令]
显示程序的帮助，或一个命令的帮助（同 命令 --help）。
</source>
        <translation>usage: krt6080e-cli help [COMMAND]
Shows the program&apos;s help, or a command&apos;s help (as COMMAND --help does).
</translation>
    </message>
    <message>
        <source>help 只带一个命令名</source>
        <translation>Help takes one command name</translation>
    </message>
    <message>
        <source>--reference-from COMMAND：每读一次都运行这个命令（按空格分开参数，引号可括住含空格的参数，不经过 shell），
取其标准输出中的第一个数作为参考温度（℃）。命令失败、%1 秒内没有结束或没有输出数时，
校准结束，不写任何值（退出码 8）。
</source>
        <translation type="vanished">--reference-from COMMAND: runs the command for every read (its arguments split at spaces, quotes around
an argument with spaces, no shell) and takes the first number on its standard output as the reference
temperature (℃). A command that fails, has not ended within %1 s or prints no number ends the calibration
with nothing written (exit code 8).
</translation>
    </message>
    <message>
        <source>  ports                          列出 COM 端口映射，以及每个端口能否打开
</source>
        <translation>  ports                          list the COM port map and whether each port opens
</translation>
    </message>
    <message>
        <source>  read temps [--hundredths]      读八个通道的温度（0.1 ℃，或 0.01 ℃）
  read ntc [--high]              读八个通道的 NTC 阻值（16 位，或 32 位）
  read offsets | bvalues         读偏移值 / 传感器B值
  read settings | id | module-temp  读通信参数 / 硬件随机数 / 模块温度
</source>
        <translation>  read temps [--hundredths]      read the eight channels&apos; temperatures (0.1 ℃, or 0.01 ℃)
  read ntc [--high]              read the eight channels&apos; NTC resistances (16-bit, or 32-bit)
  read offsets | bvalues         read the offsets / sensor B values
  read settings | id | module-temp  read the line settings / hardware random number /
                                 module temperature
</translation>
    </message>
    <message>
        <source>  write offset CH=VALUE...       写偏移值（℃，两位小数）
  write bvalue CH=VALUE...       写传感器B值
</source>
        <translation>  write offset CH=VALUE...       write offsets (℃, two decimals)
  write bvalue CH=VALUE...       write sensor B values
</translation>
    </message>
    <message>
        <source>  set station N | baud RATE | parity none|odd|even | stop 1|1.5|2
                                 写模块的站地址和通信参数
</source>
        <translation>  set station N | baud RATE | parity none|odd|even | stop 1|1.5|2
                                 write the module&apos;s station address and line settings
</translation>
    </message>
    <message>
        <source>  restart                        重启模块
</source>
        <translation>  restart                        restart the module
</translation>
    </message>
    <message>
        <source>  reset                          复位通信参数（上电后 2 秒内有效）
</source>
        <translation>  reset                          reset the module&apos;s line settings (within 2 s of power-up)
</translation>
    </message>
    <message>
        <source>  scan [--first] [--all]         按端口、波特率和站地址查找模块
</source>
        <translation>  scan [--first] [--all]         search for modules by port, baud rate and station address
</translation>
    </message>
    <message>
        <source>  calibrate --reference T        按参考温度校准各通道的偏移值
</source>
        <translation>  calibrate --reference T        calibrate the channels&apos; offsets to a reference temperature
</translation>
    </message>
    <message>
        <source>  backup FILE                    备份模块的参数、偏移值和B值（JSON 文件）
</source>
        <translation>  backup FILE                    back up the settings, offsets and B values (JSON file)
</translation>
    </message>
    <message>
        <source>  restore FILE                   从备份文件恢复模块的参数、偏移值和B值
</source>
        <translation>  restore FILE                   restore the settings, offsets and B values from a backup file
</translation>
    </message>
    <message>
        <source>  watch                          连续读温度，每次一行（或 CSV 一行）
</source>
        <translation>  watch                          read the temperatures again and again, one line (or CSV row) each
</translation>
    </message>
    <message>
        <source>  commission --serial SN         调试一个模块：查找、读取、写入目标参数、校准、备份，并记录结果
</source>
        <translation>  commission --serial SN         commission a module: find, read, write the target settings, calibrate,
                                 back up, and record the result
</translation>
    </message>
    <message>
        <source>  records [show SN]              列出调试记录 / 一个模块的全部记录
</source>
        <translation>  records [show SN]              list the commissioning records / one module&apos;s whole history
</translation>
    </message>
    <message>
        <source>  help [命令]                    显示帮助，或一个命令的帮助（同 命令 --help）
</source>
        <translation>  help [COMMAND]                 show this help, or a command&apos;s help (as COMMAND --help)
</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli [选项] 命令 [参数]
KRT6080E 八通道 NTC 温度变送器的命令行调试工具（Modbus RTU）。

命令:
</source>
        <translation>usage: krt6080e-cli [options] command [arguments]
Command-line commissioning tool for the KRT6080E, an eight-channel NTC temperature transmitter
(Modbus RTU).

Commands:
</translation>
    </message>
    <message>
        <source>  krt6080e-cli 命令 --help       显示命令的帮助

选项:
  --port COMn|设备    端口（COM 编号按窗口程序的 COM 映射，或设备路径）
                      串口服务器：tcp://主机:端口（原始 TCP）或 rfc2217://主机:端口
  --baud RATE         波特率（默认 %1）: %2
  --parity P          校验: none（默认）、odd、even
  --stop S            停止位: 1（默认）或 2
  --station N         站地址 1 到 247（默认 %3）；0 只用于模块的读所有（read offsets / bvalues、backup）
  --timeout MS        等待应答的毫秒数（默认 %4，scan 默认 %5）
  --byte-timeout MS   应答中途静默多久算作应答不完整（默认 %6 毫秒）
  --retries N         无应答或应答有误时的重试次数（默认 %7，scan 默认 %8）
  --connect-timeout MS  连接串口服务器的毫秒数（默认 %9，或环境变量 KRT6080E_CONNECT_TIMEOUT）
  --json              在标准输出上输出一个 JSON 文档
  --quiet             标准输出上不输出结果（只看退出码）
  --verbose           在标准错误上输出每一帧（十六进制）和时间（毫秒）
  --no-verify         写入后不读回比较
  --lang zh|en        输出的语言（默认按系统的语言）
  --help              显示帮助
</source>
        <translation>  krt6080e-cli COMMAND --help    show the help of a command

Options:
  --port COMn|DEVICE  port (a COM number of the window program&apos;s COM map, or a device path)
                      serial servers: tcp://HOST:PORT (raw TCP) or rfc2217://HOST:PORT
  --baud RATE         baud rate (default %1): %2
  --parity P          parity: none (default), odd, even
  --stop S            stop bits: 1 (default) or 2
  --station N         station address 1 to 247 (default %3); 0 only for the module&apos;s read-all
                      (read offsets / bvalues, backup)
  --timeout MS        milliseconds to wait for a reply (default %4, scan %5)
  --byte-timeout MS   a silence this long within a reply ends it as incomplete (default %6 ms)
  --retries N         retries after no reply or a bad reply (default %7, scan %8)
  --connect-timeout MS  milliseconds to connect to a serial server (default %9, or the
                      environment variable KRT6080E_CONNECT_TIMEOUT)
  --json              print one JSON document on standard output
  --quiet             print no results on standard output (the exit code only)
  --verbose           print every frame (hex) and its time (ms) on standard error
  --no-verify         do not read back and compare after a write
  --lang zh|en        language of the output (default: the system&apos;s language)
  --help              show this help
</translation>
    </message>
    <message numerus="yes">
        <source>未找到模块：站 %1 在 %n 个速率上均无应答；请检查接线和电源，或用 --find-baud、--find-station 指定</source>
        <translation>
            <numerusform>Module not found: no answer at station %1 at %n rate; check the wiring and power, or give --find-baud or --find-station</numerusform>
            <numerusform>Module not found: no answer at station %1 at any of %n rates; check the wiring and power, or give --find-baud or --find-station</numerusform>
        </translation>
    </message>
    <message>
        <source>模块未更换：ID %1 与上一个模块相同，请换上下一个模块</source>
        <translation>Module not swapped: ID %1 is the previous module&apos;s; connect the next module</translation>
    </message>
    <message>
        <source>连接模块并扫描其序列号: </source>
        <translation>Connect the unit and scan its serial number: </translation>
    </message>
    <message>
        <source>序列号长于 %1 字节，不接受</source>
        <translation>Serial number longer than %1 bytes, refused</translation>
    </message>
    <message>
        <source>第 %1 行: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>等待模块应答…</source>
        <translation>Waiting for the module to answer…</translation>
    </message>
    <message>
        <source>--tolerance 只与 --reference 或 --reference-from 一起使用</source>
        <translation>--tolerance goes with --reference or --reference-from only</translation>
    </message>
    <message>
        <source>请取下模块 %1…</source>
        <translation>Remove the unit %1…</translation>
    </message>
    <message numerus="yes">
        <source>%n 个模块未通过</source>
        <translation>
            <numerusform>%n module did not pass</numerusform>
            <numerusform>%n modules did not pass</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个通过</source>
        <translation>
            <numerusform>%n passed</numerusform>
            <numerusform>%n passed</numerusform>
        </translation>
    </message>
    <message>
        <source>参数</source>
        <translation>argument</translation>
    </message>
    <message>
        <source>%1 %2 波特 站 %3，剩余约 %4 s</source>
        <translation>%1 %2 baud station %3, about %4 s left</translation>
    </message>
    <message numerus="yes">
        <source>%1：快速查找，每个速率读一次站 0（共 %n 个速率）</source>
        <translation>
            <numerusform>%1: quick search, one read at station 0 per rate (%n rate)</numerusform>
            <numerusform>%1: quick search, one read at station 0 per rate (%n rates)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 个模块</source>
        <translation>
            <numerusform>Found %n module</numerusform>
            <numerusform>Found %n modules</numerusform>
        </translation>
    </message>
    <message>
        <source>端口 %1 不存在（COM 映射中没有这个编号）；krt6080e-cli ports 列出 COM 映射</source>
        <translation>Port %1 does not exist (the COM map has no such number); krt6080e-cli ports lists the COM map</translation>
    </message>
    <message>
        <source>串口 %1（%2）已断开：设备不存在。</source>
        <translation>The connection to serial port %1 (%2) was lost: the device does not exist.</translation>
    </message>
    <message>
        <source>无法打开串口 %1（%2）：设备不存在。</source>
        <translation>Cannot open serial port %1 (%2): the device does not exist.</translation>
    </message>
    <message>
        <source>请检查适配器是否已插好；krt6080e-cli ports 列出 COM 映射。</source>
        <translation>Check that the adapter is plugged in; krt6080e-cli ports lists the COM map.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>time</translation>
    </message>
    <message>
        <source>参考温度命令 &quot;%1&quot; 无法启动: %2</source>
        <translation>The reference command &quot;%1&quot; does not start: %2</translation>
    </message>
    <message>
        <source>参考温度命令 &quot;%1&quot; 在 %2 秒内没有结束，已终止</source>
        <translation>The reference command &quot;%1&quot; did not end within %2 s and was stopped</translation>
    </message>
    <message>
        <source>参考温度命令 &quot;%1&quot; 异常结束（%2）</source>
        <translation>The reference command &quot;%1&quot; ended abnormally (%2)</translation>
    </message>
    <message>
        <source>参考温度命令 &quot;%1&quot; 失败，退出码 %2</source>
        <translation>The reference command &quot;%1&quot; failed with exit code %2</translation>
    </message>
    <message>
        <source>参考温度命令 &quot;%1&quot; 的输出中没有数: &quot;%2&quot;</source>
        <translation>The reference command &quot;%1&quot; printed no number: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>参考温度命令 &quot;%1&quot; 给出的参考温度超出范围: %2</source>
        <translation>The reference command &quot;%1&quot; gave a reference out of range: %2</translation>
    </message>
    <message>
        <source>不是有效的 UTF-8</source>
        <translation>not valid UTF-8</translation>
    </message>
    <message>
        <source>文档结束后还有内容</source>
        <translation>more text after the end of the document</translation>
    </message>
    <message>
        <source>数字格式不对</source>
        <translation>a malformed number</translation>
    </message>
    <message>
        <source>小数点后缺少数字</source>
        <translation>no digits after the decimal point</translation>
    </message>
    <message>
        <source>指数缺少数字</source>
        <translation>no digits in the exponent</translation>
    </message>
    <message>
        <source>字符串没有结束</source>
        <translation>a string that does not end</translation>
    </message>
    <message>
        <source>字符串中有控制字符</source>
        <translation>a control character in a string</translation>
    </message>
    <message>
        <source>转义 \u 后须有四位十六进制数</source>
        <translation>\u must be followed by four hexadecimal digits</translation>
    </message>
    <message>
        <source>无效的转义</source>
        <translation>an invalid escape</translation>
    </message>
    <message>
        <source>无法识别的值</source>
        <translation>a value that is not JSON</translation>
    </message>
    <message>
        <source>嵌套过深</source>
        <translation>nested too deeply</translation>
    </message>
    <message>
        <source>缺少键</source>
        <translation>a key is missing</translation>
    </message>
    <message>
        <source>缺少冒号</source>
        <translation>a colon is missing</translation>
    </message>
    <message>
        <source>缺少逗号或结束括号</source>
        <translation>a comma or closing bracket is missing</translation>
    </message>
    <message>
        <source>--reference-from COMMAND：每读一次都运行这个命令（按空格分开参数，双引号可括住含空格的参数，不经过 shell），
取其标准输出中的第一个数作为参考温度（℃）。命令失败、%1 秒内没有结束或没有输出数时，
校准结束，不写任何值（退出码 8）。
</source>
        <translation>--reference-from COMMAND: runs the command for every read (its arguments split at spaces, double quotes
around an argument with spaces, no shell) and takes the first number on its standard output as the reference
temperature (℃). A command that fails, has not ended within %1 s or prints no number ends the calibration
with nothing written (exit code 8).
</translation>
    </message>
    <message>
        <source>故障</source>
        <translation>fault</translation>
    </message>
    <message>
        <source>未通过</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>站地址 %1，%2 波特，校验 %3，停止位 %4</source>
        <translation>station %1, %2 baud, parity %3, stop bits %4</translation>
    </message>
    <message>
        <source>KRT6080E 校准证书</source>
        <translation>KRT6080E calibration certificate</translation>
    </message>
    <message>
        <source>%1 ℃，容差 ±%2 ℃</source>
        <translation>%1 ℃, tolerance ±%2 ℃</translation>
    </message>
    <message>
        <source>未校准（没有参考温度）</source>
        <translation>not calibrated (no reference temperature)</translation>
    </message>
    <message>
        <source>模块 ID</source>
        <translation>Module ID</translation>
    </message>
    <message>
        <source>日期和时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Bench</translation>
    </message>
    <message>
        <source>%1，端口 %2</source>
        <translation>%1, port %2</translation>
    </message>
    <message>
        <source>调试次数</source>
        <translation>Attempt</translation>
    </message>
    <message>
        <source>最终通信参数</source>
        <translation>Settings as left</translation>
    </message>
    <message>
        <source>参考温度</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>参考温度 ℃</source>
        <translation>Reference ℃</translation>
    </message>
    <message>
        <source>调试前读数 ℃</source>
        <translation>As found ℃</translation>
    </message>
    <message>
        <source>写入的偏移值 ℃</source>
        <translation>Offset written ℃</translation>
    </message>
    <message>
        <source>调试后读数 ℃</source>
        <translation>As left ℃</translation>
    </message>
    <message>
        <source>容差 ℃</source>
        <translation>Tolerance ℃</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>结果: %1</source>
        <translation>Result: %1</translation>
    </message>
    <message>
        <source>krt6080e-cli %1 · 记录 %2</source>
        <translation>krt6080e-cli %1 · record %2</translation>
    </message>
    <message>
        <source>程序没有图形部分（QGuiApplication），无法排版</source>
        <translation>the program has no graphical part (QGuiApplication) to lay the page out with</translation>
    </message>
    <message>
        <source>无法开始 PDF</source>
        <translation>cannot start the PDF</translation>
    </message>
    <message>
        <source>无法开始新的一页</source>
        <translation>cannot start a new page</translation>
    </message>
    <message>
        <source>无法完成 PDF</source>
        <translation>cannot finish the PDF</translation>
    </message>
    <message>
        <source>用法: krt6080e-cli records [--serial SN] [--id N] [--result pass|fail|aborted] [--since TIME]
                   [--until TIME] [--limit N] [--offset N] [--json|--csv] [--db 文件|地址]
       krt6080e-cli records show SN [--pdf FILE]
       krt6080e-cli records sync
列出调试记录（最新的在前，边读边输出）：默认列出最新的 50 条，并说明还有多少条；--json、--csv
默认输出全部（每条记录的概要；步骤和数值见 records show）。--id 列出一个模块 ID 的记录。
show 输出一个序列号的全部记录（每一步和数值）；--pdf 为每条记录写一页 A4 校准证书。
sync 把等待的记录（服务器不可用时存入本机数据库或暂存文件的）写入 --db 的数据库。
--db 为 SQLite 文件，或 PostgreSQL 服务器 postgresql://[用户@]主机[:端口]/数据库名[?sslmode=...]
（默认为环境变量 KRT6080E_DB，其次为用户数据目录中的 records.sqlite）；密码不写在地址中，
由 ~/.pgpass、PGPASSFILE、PGPASSWORD 或服务文件提供。commission 的 --db 相同。
TIME 为 ISO 8601 日期或时间（如 2026-12-31 或 2026-12-31T08:00）。
CSV 中电子表格会当作公式的文本（以 =、+、-、@、制表符或回车开头）前加 &apos;。
</source>
        <translation>usage: krt6080e-cli records [--serial SN] [--id N] [--result pass|fail|aborted] [--since TIME]
                   [--until TIME] [--limit N] [--offset N] [--json|--csv] [--db FILE|URL]
       krt6080e-cli records show SN [--pdf FILE]
       krt6080e-cli records sync
Lists the commissioning records, newest first, printed as they are read: the newest 50 by default, with how
many more there are; --json and --csv print all by default (each record&apos;s summary; its steps and values are in
records show). --id lists the records of one module ID.
show prints every record of a serial number (each step and value); --pdf writes an A4 calibration certificate
page per record.
sync writes the records that wait (kept in the local store or the spool file while the server was away) to the
database of --db.
--db is an SQLite file, or a PostgreSQL server postgresql://[USER@]HOST[:PORT]/DBNAME[?sslmode=...] (default:
the environment variable KRT6080E_DB, then records.sqlite in the user&apos;s data folder); a password never goes in
the address: ~/.pgpass, PGPASSFILE, PGPASSWORD or a service file give it. commission&apos;s --db is the same.
TIME is an ISO 8601 date or time (such as 2026-12-31 or 2026-12-31T08:00).
CSV text cells a spreadsheet would take for a formula (starting with =, +, -, @, a tab or a carriage return)
start with &apos;.
</translation>
    </message>
    <message>
        <source>第 %1 次</source>
        <translation>attempt %1</translation>
    </message>
    <message>
        <source>已发送 %1 条记录（本机数据库 %2 条，暂存文件 %3 条）</source>
        <translation>Sent %1 records (%2 from the local store, %3 from the spool file)</translation>
    </message>
    <message>
        <source>还有 %1 条记录等待发送: %2</source>
        <translation>%1 records still wait to be sent: %2</translation>
    </message>
    <message>
        <source>开始时间	序列号	结果	ID	操作员	用时	原因</source>
        <translation>Start	Serial	Result	ID	Operator	Time	Reason</translation>
    </message>
    <message>
        <source>还有 %1 条更早的记录（--limit N、--offset N 查看；--json、--csv 输出全部）</source>
        <translation>%1 older records not shown (--limit N and --offset N show them; --json and --csv print all)</translation>
    </message>
    <message>
        <source>没有记录，未写入 %1</source>
        <translation>No records; %1 not written</translation>
    </message>
    <message>
        <source>证书 %1 未写入: %2</source>
        <translation>Certificate %1 not written: %2</translation>
    </message>
    <message>
        <source>已写入证书 %1（%2 页）</source>
        <translation>Certificate %1 written (%2 pages)</translation>
    </message>
    <message>
        <source>records 不带参数，或 records show SN，或 records sync</source>
        <translation>records takes no arguments, or records show SN, or records sync</translation>
    </message>
    <message>
        <source>--pdf 只用于 records show SN</source>
        <translation>--pdf is for records show SN only</translation>
    </message>
    <message>
        <source>丢弃 %1 字节: </source>
        <translation>Dropped %1 bytes: </translation>
    </message>
</context>
<context>
    <name>FeedbackText</name>
    <message>
        <source>非法功能</source>
        <translation>Illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>Illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>Illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>Slave device failure</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Acknowledge</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>Slave device busy</translation>
    </message>
    <message>
        <source>否定确认</source>
        <translation>Negative acknowledge</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>Memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>Gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备响应失败</source>
        <translation>Gateway target device failed to respond</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>Unknown exception</translation>
    </message>
    <message>
        <source>异常: </source>
        <translation>Exception: </translation>
    </message>
    <message>
        <source>异常 %1: %2</source>
        <translation>Exception %1: %2</translation>
    </message>
    <message>
        <source>校验错误: </source>
        <translation>CRC error: </translation>
    </message>
    <message>
        <source> … (共 %1 字节)</source>
        <translation> … (%1 bytes in all)</translation>
    </message>
    <message>
        <source>无应答 (%1 ms)</source>
        <translation>No reply (%1 ms)</translation>
    </message>
</context>
<context>
    <name>LanguageText</name>
    <message>
        <source>--lang 的值必须是 zh 或 en: &quot;%1&quot;</source>
        <translation>--lang must be zh or en: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>KRT6080E_LANG 的值“%1”无效（应为 zh 或 en），已忽略</source>
        <translation>KRT6080E_LANG &quot;%1&quot; is not zh or en and is ignored</translation>
    </message>
</context>
<context>
    <name>LineGuard</name>
    <message>
        <source>模块应答较慢 (%1)：此后等待应答 %2</source>
        <translation>The module answers slowly (%1): from now on a reply is awaited for %2</translation>
    </message>
</context>
<context>
    <name>Module1</name>
    <message>
        <source>用法: krt6080e [--lang zh|en] [Qt 的选项，如 -platform xcb]
KRT6080E 八通道 NTC 温度变送器的调试工具（窗口程序）。
  --lang zh|en   界面的语言（默认按环境变量 KRT6080E_LANG，再按系统的语言）
  --help         显示帮助
  --version      显示版本
端口按 COM 编号列出：环境变量 KRT6080E_PORTS，或 ~/.config/krt6080e/ports.conf。
命令行工具: krt6080e-cli；模块模拟器: krt6080e-sim；详见 man krt6080e。
</source>
        <translation>usage: krt6080e [--lang zh|en] [Qt options such as -platform xcb]
Commissioning tool for the KRT6080E, an eight-channel NTC temperature transmitter (the window).
  --lang zh|en   language of the window (default: KRT6080E_LANG, then the system&apos;s language)
  --help         show this help
  --version      show the version
Ports are listed by COM number: the KRT6080E_PORTS variable, or ~/.config/krt6080e/ports.conf.
Command-line tool: krt6080e-cli; module simulator: krt6080e-sim; see man krt6080e.
</translation>
    </message>
</context>
<context>
    <name>ModuleText</name>
    <message>
        <source>不支持</source>
        <translation>not supported</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fault</translation>
    </message>
</context>
<context>
    <name>MonitorBox</name>
    <message>
        <source>保存日志</source>
        <translation>Save log</translation>
    </message>
    <message>
        <source>文本文件 (*.txt *.log);;所有文件 (*)</source>
        <translation>Text files (*.txt *.log);;All files (*)</translation>
    </message>
    <message>
        <source>无法写入日志文件夹 %1: %2，本次会话不保存日志文件</source>
        <translation>Cannot write to the log folder %1: %2; this session is not logged to a file</translation>
    </message>
    <message>
        <source>日志文件写入失败 %1: %2，此后不再写入</source>
        <translation>Writing the log file %1 failed: %2; nothing more is written to it</translation>
    </message>
    <message>
        <source>日志已保存: </source>
        <translation>Log saved: </translation>
    </message>
    <message>
        <source>保存日志失败 %1: %2</source>
        <translation>Saving the log %1 failed: %2</translation>
    </message>
    <message>
        <source>显示时间</source>
        <translation>Show times</translation>
    </message>
    <message>
        <source>保存日志…</source>
        <translation>Save log…</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>打开日志文件夹</source>
        <translation>Open log folder</translation>
    </message>
    <message>
        <source>语言: %1</source>
        <translation>Language: %1</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>log</translation>
    </message>
    <message>
        <source>日志文件夹：%1</source>
        <translation>Log folder: %1</translation>
    </message>
    <message>
        <source>没有可用的文件管理器，无法打开日志文件夹。日志文件夹是：%1</source>
        <translation>No file manager could open the log folder. The log folder is: %1</translation>
    </message>
</context>
<context>
    <name>NetText</name>
    <message>
        <source>端口名 %1 不是网络端口（应为 tcp://主机:端口 或 rfc2217://主机:端口）</source>
        <translation>The port name %1 is not a network port (expected tcp://HOST:PORT or rfc2217://HOST:PORT)</translation>
    </message>
    <message>
        <source>端口名 %1 中的 IPv6 地址缺少右方括号</source>
        <translation>The IPv6 address in the port name %1 lacks its closing bracket</translation>
    </message>
    <message>
        <source>端口名 %1 中方括号内不是有效的 IPv6 地址</source>
        <translation>The brackets in the port name %1 do not hold a valid IPv6 address</translation>
    </message>
    <message>
        <source>端口名 %1 缺少端口号（应为 tcp://主机:端口 或 rfc2217://主机:端口）</source>
        <translation>The port name %1 has no port number (expected tcp://HOST:PORT or rfc2217://HOST:PORT)</translation>
    </message>
    <message>
        <source>端口名 %1 中的 IPv6 地址须写在方括号中，如 tcp://[2001:db8::20]:4001</source>
        <translation>The IPv6 address in the port name %1 must be in brackets, as in tcp://[2001:db8::20]:4001</translation>
    </message>
    <message>
        <source>端口名 %1 缺少主机名或地址</source>
        <translation>The port name %1 has no host name or address</translation>
    </message>
    <message>
        <source>端口名 %1 中的主机名无效</source>
        <translation>The host name in the port name %1 is not valid</translation>
    </message>
    <message>
        <source>端口名 %1 中的端口号须是 1 到 65535 之间的数</source>
        <translation>The port number in the port name %1 must be a number from 1 to 65535</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>odd parity</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>even parity</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>波特率 %1</source>
        <translation>baud rate %1</translation>
    </message>
    <message>
        <source>数据位 8</source>
        <translation>data bits 8</translation>
    </message>
    <message>
        <source>停止位 %1</source>
        <translation>stop bits %1</translation>
    </message>
</context>
<context>
    <name>PortMap</name>
    <message>
        <source>是循环的链接</source>
        <translation>is a link loop</translation>
    </message>
    <message>
        <source>是链接，所指的 %1 不存在</source>
        <translation>is a link to %1, which does not exist</translation>
    </message>
    <message>
        <source>是文件夹，不是文件</source>
        <translation>is a folder, not a file</translation>
    </message>
    <message>
        <source>是命名管道（FIFO），不是文件</source>
        <translation>is a named pipe (FIFO), not a file</translation>
    </message>
    <message>
        <source>是设备 %1，不是文件</source>
        <translation>is the device %1, not a file</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>is not a regular file</translation>
    </message>
    <message>
        <source>有 %1 字节，超过 %2 KiB 的上限</source>
        <translation>has %1 bytes, over the limit of %2 KiB</translation>
    </message>
    <message>
        <source>无法读取（%1）</source>
        <translation>cannot be read (%1)</translation>
    </message>
    <message>
        <source>超过 %1 KiB 的上限</source>
        <translation>is over the limit of %1 KiB</translation>
    </message>
</context>
<context>
    <name>PortText</name>
    <message>
        <source>未知程序</source>
        <translation>unknown program</translation>
    </message>
    <message>
        <source>%1（进程 %2）</source>
        <translation>%1 (process %2)</translation>
    </message>
    <message>
        <source>%1：设备不存在</source>
        <translation>%1: no such device</translation>
    </message>
    <message>
        <source>%1：没有读写权限（属主 %2，属组 %3）</source>
        <translation>%1: no read/write permission (owner %2, group %3)</translation>
    </message>
    <message>
        <source>%1：正被其他程序占用</source>
        <translation>%1: in use by another program</translation>
    </message>
    <message>
        <source>%1：正被 %2 占用</source>
        <translation>%1: in use by %2</translation>
    </message>
    <message>
        <source>%1：不支持 %2 波特率</source>
        <translation>%1: %2 baud not supported</translation>
    </message>
    <message>
        <source>%1：无法打开（%2）</source>
        <translation>%1: cannot be opened (%2)</translation>
    </message>
    <message>
        <source>请检查适配器是否已插好；拔插后在“通迅口”列表中重新选择。</source>
        <translation>Check that the adapter is plugged in; after plugging it in again, choose it again in the &quot;Port&quot; list.</translation>
    </message>
    <message>
        <source>该设备属于 %1 组。用户 %2 已加入该组，但本次登录尚未生效：请注销并重新登录后再打开。</source>
        <translation>The device belongs to the group %1. User %2 is in that group, but not in this login session: log out and in again, then open it.</translation>
    </message>
    <message>
        <source>该设备属于 %1 组。请把用户加入该组：
sudo usermod -aG %1 %2
然后注销并重新登录。</source>
        <translation>The device belongs to the group %1. Add the user to that group:
sudo usermod -aG %1 %2
then log out and in again.</translation>
    </message>
    <message>
        <source>该设备属于 %1 用户和 %2 组，组成员也不能读写。请让管理员用 udev 规则把它交给 dialout 组并设为组可读写（GROUP=&quot;dialout&quot;, MODE=&quot;0660&quot;），再执行：
sudo usermod -aG dialout %3
然后注销并重新登录。</source>
        <translation>The device belongs to the user %1 and the group %2, and the group may not read and write it either. Ask the administrator for a udev rule that gives it to the group dialout, readable and writable by the group (GROUP=&quot;dialout&quot;, MODE=&quot;0660&quot;), then run:
sudo usermod -aG dialout %3
then log out and in again.</translation>
    </message>
    <message>
        <source>ModemManager 会探测新插入的串口设备。请等它探测完再打开，或执行：
sudo systemctl stop ModemManager</source>
        <translation>ModemManager probes newly plugged serial devices. Wait until it is done and open the port again, or run:
sudo systemctl stop ModemManager</translation>
    </message>
    <message>
        <source>请先关闭 %1，再打开串口。</source>
        <translation>Close %1 first, then open the port.</translation>
    </message>
    <message>
        <source>请先关闭使用它的程序（另一个调试软件或终端程序），再打开串口。执行 fuser -v %1 可查看是哪个程序。</source>
        <translation>Close the program that uses it (another commissioning tool or a terminal program) first, then open the port. fuser -v %1 shows which program it is.</translation>
    </message>
    <message>
        <source>请选择其他波特率。</source>
        <translation>Choose another baud rate.</translation>
    </message>
    <message>
        <source>请检查连接线和适配器，拔插一次后再试。</source>
        <translation>Check the cable and the adapter, unplug it and plug it in again, and try again.</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>没有读写权限</source>
        <translation>no read/write permission</translation>
    </message>
    <message>
        <source>串口正被其他程序占用</source>
        <translation>the port is in use by another program</translation>
    </message>
    <message>
        <source>串口正被 %1 占用</source>
        <translation>the port is in use by %1</translation>
    </message>
    <message>
        <source>不支持 %1 波特率</source>
        <translation>%1 baud not supported</translation>
    </message>
    <message>
        <source>设备报告错误：%1</source>
        <translation>the device reported an error: %1</translation>
    </message>
    <message>
        <source>无法打开串口 %1（%2）：%3。
%4</source>
        <translation>Cannot open port %1 (%2): %3.
%4</translation>
    </message>
    <message>
        <source>COM%1 所指的 %2 不存在</source>
        <translation>COM%1 is mapped to %2, which does not exist</translation>
    </message>
    <message>
        <source>%1 至 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>%1（%2 个）后面没有串口硬件</source>
        <translation>%1 (%2 in all) have no serial hardware behind them</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>端口文件 %1 中以下几行无法读取，已忽略，其余各行照常使用：</source>
        <translation>These lines of the port file %1 cannot be read and are ignored; the other lines are used:</translation>
    </message>
    <message>
        <source>第 %1 行“%2”：%3</source>
        <translation>line %1 &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>不是“COM编号=设备路径”的形式</source>
        <translation>not of the form COMn=device path</translation>
    </message>
    <message>
        <source>COM编号须在 1 到 %1 之间</source>
        <translation>the COM number must be 1 to %1</translation>
    </message>
    <message>
        <source>设备路径中有多余的引号</source>
        <translation>stray quotes in the device path</translation>
    </message>
    <message>
        <source>设备路径须以 / 开头</source>
        <translation>the device path must start with /</translation>
    </message>
    <message>
        <source>COM%1 已在第 %2 行给出</source>
        <translation>COM%1 is already given on line %2</translation>
    </message>
    <message>
        <source>%1：处于独占模式</source>
        <translation>%1: in exclusive mode</translation>
    </message>
    <message>
        <source>该设备属于 %1 用户和 %2 组，组成员也不能读写。用户 %3 已在 dialout 组中：请让管理员用 udev 规则把它交给 dialout 组并设为组可读写（GROUP=&quot;dialout&quot;, MODE=&quot;0660&quot;），再拔插一次适配器。</source>
        <translation>The device belongs to the user %1 and the group %2, and the group may not read and write it either. User %3 is in the group dialout already: ask the administrator for a udev rule that gives it to the group dialout, readable and writable by the group (GROUP=&quot;dialout&quot;, MODE=&quot;0660&quot;), then unplug the adapter and plug it in again.</translation>
    </message>
    <message>
        <source>请先关闭以独占方式打开它的程序。如果没有这样的程序（它可能已被强行结束，独占状态留了下来）：伪终端请重新启动提供它的程序（模拟器、socat 等），真实串口请拔插一次适配器。</source>
        <translation>Close the program that opened it exclusively first. If there is none (it may have been killed and left the mode behind): for a pseudo-terminal, restart the program that serves it (the simulator, socat, ...); for a real port, unplug the adapter and plug it in again.</translation>
    </message>
    <message>
        <source>串口处于独占模式，不能再打开，且没有找到以独占方式打开它的程序</source>
        <translation>the port is in exclusive mode and cannot be opened again, and no program holding it exclusively was found</translation>
    </message>
    <message>
        <source>端口文件 %1 %2，未读取：其中指定的 COM 编号本次不生效。</source>
        <translation>The port file %1 %2; it was not read, so the COM numbers it pins do not apply in this run.</translation>
    </message>
    <message>
        <source>另有 %1 行无法读取，未列出。</source>
        <translation>%1 more lines cannot be read and are not listed.</translation>
    </message>
    <message>
        <source>环境变量 KRT6080E_PORTS 中以下几项不是“编号=设备路径”的形式，已忽略：%1</source>
        <translation>These entries of KRT6080E_PORTS are not of the form number=device path and are ignored: %1</translation>
    </message>
    <message>
        <source>，另有 %1 项未列出</source>
        <translation>, and %1 more not listed</translation>
    </message>
    <message>
        <source>找不到该主机</source>
        <translation>the host cannot be found</translation>
    </message>
    <message>
        <source>服务器拒绝连接</source>
        <translation>the server refused the connection</translation>
    </message>
    <message>
        <source>%1 毫秒内未能连上服务器</source>
        <translation>no connection to the server within %1 ms</translation>
    </message>
    <message>
        <source>服务器关闭了连接</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>服务器回复“%1”后关闭了连接</source>
        <translation>the server answered &quot;%1&quot; and closed the connection</translation>
    </message>
    <message>
        <source>服务器不支持 RFC 2217（Telnet 串口控制）</source>
        <translation>the server does not speak RFC 2217 (Telnet Com Port Control)</translation>
    </message>
    <message>
        <source>服务器未确认%1</source>
        <translation>the server did not confirm %1</translation>
    </message>
    <message>
        <source>服务器不接受%1（回应 %2）</source>
        <translation>the server did not accept %1 (it answered %2)</translation>
    </message>
    <message>
        <source>网络端口请写成 tcp://主机:端口 或 rfc2217://主机:端口，IPv6 地址写在方括号中（如 tcp://[2001:db8::20]:4001）。</source>
        <translation>Write a network port as tcp://HOST:PORT or rfc2217://HOST:PORT, an IPv6 address in brackets (as in tcp://[2001:db8::20]:4001).</translation>
    </message>
    <message>
        <source>请检查主机名是否写对、本机能否解析它（DNS）；也可以直接写串口服务器的 IP 地址。</source>
        <translation>Check that the host name is spelt right and that this computer can resolve it (DNS); or give the serial server&apos;s IP address instead.</translation>
    </message>
    <message>
        <source>该地址上没有服务在监听：请检查串口服务器是否在运行，以及该 TCP 端口是否已在服务器上配置（ser2net 配置中的 accepter）；有的串口服务器在另一个客户端占用该端口时也拒绝连接。</source>
        <translation>Nothing listens at that address: check that the serial server is running and that this TCP port is configured on it (the accepter in a ser2net configuration); some serial servers also refuse while another client holds the port.</translation>
    </message>
    <message>
        <source>请检查网络连接、服务器地址和防火墙；网络较慢时可加大连接超时（krt6080e-cli 的 --connect-timeout，或环境变量 KRT6080E_CONNECT_TIMEOUT，单位毫秒）。</source>
        <translation>Check the network connection, the server address and any firewall; on a slow network allow a longer connect time-out (--connect-timeout of krt6080e-cli, or the environment variable KRT6080E_CONNECT_TIMEOUT, in milliseconds).</translation>
    </message>
    <message>
        <source>另一个客户端可能正占用该端口（ser2net 默认只允许一个客户端）：请先关闭它。否则请检查串口服务器是否仍在运行，以及它的串口设备是否还在。</source>
        <translation>Another client may hold the port (ser2net allows one client by default): close it first. Otherwise check that the serial server is still running and that its serial device is still there.</translation>
    </message>
    <message>
        <source>请检查服务器上该端口是否配置为 telnet(rfc2217)；原始 TCP 端口请用 %1 打开。</source>
        <translation>Check that this port is configured as telnet(rfc2217) on the server; open a raw TCP port as %1.</translation>
    </message>
    <message>
        <source>请检查串口服务器和它的串口是否支持该设置，或选择其他值。</source>
        <translation>Check that the serial server and its serial port support this setting, or choose another value.</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>串口 %1（%2）的连接已断开：%3。
%4</source>
        <translation>The connection of port %1 (%2) was lost: %3.
%4</translation>
    </message>
    <message>
        <source>%1：被锁文件 %2 挡住</source>
        <translation>%1: blocked by the lock file %2</translation>
    </message>
    <message>
        <source>锁文件是某个程序留下的（它可能以 sudo 运行后被强行结束），不会自己消失。确认没有程序在用串口（fuser -v %1）后删除它：
sudo rm %2</source>
        <translation>A program left the lock file behind (perhaps one run with sudo and then killed), and it does not go away by itself. Once no program uses the port (fuser -v %1), delete it:
sudo rm %2</translation>
    </message>
    <message>
        <source>串口被锁文件 %1（属主 %2）挡住，而没有找到使用串口的程序</source>
        <translation>the lock file %1 (owner %2) is in the way, and no program using the port was found</translation>
    </message>
    <message>
        <source>%1（COM%2 已在前面给出）</source>
        <translation>%1 (COM%2 is given before)</translation>
    </message>
</context>
<context>
    <name>RecordText</name>
    <message>
        <source>无法创建文件夹</source>
        <translation>cannot create the folder</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>故障</source>
        <translation>Faults</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>记录数据库 %1</source>
        <translation>Record database %1</translation>
    </message>
    <message>
        <source>无法创建目录</source>
        <translation>cannot create the folder</translation>
    </message>
    <message>
        <source>没有 Qt 的 SQLite 驱动</source>
        <translation>Qt&apos;s SQLite driver is missing</translation>
    </message>
    <message>
        <source>数据库版本 %1 比本工具新（本工具为版本 %2）</source>
        <translation>database version %1 is newer than this tool&apos;s (version %2)</translation>
    </message>
    <message>
        <source>未打开</source>
        <translation>not open</translation>
    </message>
    <message>
        <source>%1；记录先存入本机数据库 %2，待服务器可用时由 records sync 或下一次 commission 发送</source>
        <translation>%1; records go to the local store %2 for now, and records sync or the next commission sends them once the server is back</translation>
    </message>
    <message>
        <source>已把等待的记录写入 %1：本机数据库 %2 条，暂存文件 %3 条</source>
        <translation>Waiting records written to %1: %2 from the local store, %3 from the spool file</translation>
    </message>
    <message>
        <source>还有 %1 条记录等待写入 %2: %3</source>
        <translation>%1 records still wait for %2: %3</translation>
    </message>
    <message>
        <source>被另一个程序锁定</source>
        <translation>locked by another program</translation>
    </message>
    <message>
        <source>暂存文件 %1 被另一个程序锁定</source>
        <translation>the spool file %1 is locked by another program</translation>
    </message>
    <message>
        <source>第 %1 次调试</source>
        <translation>attempt %1</translation>
    </message>
    <message>
        <source>记录已存入本机数据库 %1，待发送到服务器</source>
        <translation>record kept in the local store %1, to be sent to the server</translation>
    </message>
    <message>
        <source>记录未能写入数据库，已存入暂存文件 %1（结果 %2），下次能写入数据库时收入</source>
        <translation>record not written to the database; kept in the spool file %1 (result %2), taken in by the next run that can write the database</translation>
    </message>
    <message>
        <source>记录未能保存（结果 %1）</source>
        <translation>record not kept (result %1)</translation>
    </message>
    <message>
        <source>密码不能写在数据库地址中（会出现在命令行、进程列表和日志里）：请写入 ~/.pgpass（或 PGPASSFILE 指定的文件），或设置环境变量 PGPASSWORD，或使用服务文件（PGSERVICEFILE）</source>
        <translation>a password does not go in the database address (it would show on the command line, in the process list and in logs): put it in ~/.pgpass (or the file PGPASSFILE names), or set the environment variable PGPASSWORD, or use a service file (PGSERVICEFILE)</translation>
    </message>
    <message>
        <source>数据库地址无效（应为 postgresql://[用户@]主机[:端口]/数据库名[?sslmode=...]）: %1</source>
        <translation>invalid database address (postgresql://[USER@]HOST[:PORT]/DBNAME[?sslmode=...]): %1</translation>
    </message>
    <message>
        <source>数据库地址没有数据库名（postgresql://主机/数据库名）: %1</source>
        <translation>the database address names no database (postgresql://HOST/DBNAME): %1</translation>
    </message>
    <message>
        <source>数据库地址的参数 %1 不可用（只可用 sslmode）</source>
        <translation>the database address parameter %1 cannot be used (only sslmode)</translation>
    </message>
    <message>
        <source>sslmode 的值必须是 %1 之一: &quot;%2&quot;</source>
        <translation>sslmode must be one of %1: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>没有 Qt 的 PostgreSQL 驱动（Debian: libqt6sql6-psql）</source>
        <translation>Qt&apos;s PostgreSQL driver is missing (Debian: libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>服务器无法连接: %1</source>
        <translation>the server cannot be reached: %1</translation>
    </message>
    <message>
        <source>服务器拒绝连接: %1</source>
        <translation>the server refused the connection: %1</translation>
    </message>
    <message>
        <source>无法读取数据库版本: %1</source>
        <translation>cannot read the database version: %1</translation>
    </message>
    <message>
        <source>ID %1 已记录于其他序列号: %2</source>
        <translation>ID %1 is recorded under other serial numbers too: %2</translation>
    </message>
    <message>
        <source>文件未打开</source>
        <translation>the file is not open</translation>
    </message>
</context>
<context>
    <name>RtuExchange</name>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>校验错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>应答来自另一站地址 %1</source>
        <translation>reply from another station address, %1</translation>
    </message>
    <message>
        <source>应答的寄存器数不符</source>
        <translation>reply with the wrong register count</translation>
    </message>
    <message>
        <source>写入的回显不符</source>
        <translation>the echo of the write does not match</translation>
    </message>
    <message>
        <source>应答的功能码不符 (%1)</source>
        <translation>reply with another function code (%1)</translation>
    </message>
    <message>
        <source>应答不完整 (%1 字节)</source>
        <translation>incomplete reply (%1 bytes)</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>无法读取设置文件 %1（%2）。本次运行使用默认设置，不会改写该文件。</source>
        <translation>Cannot read the settings file %1 (%2). This run uses the default settings and leaves the file as it is.</translation>
    </message>
    <message>
        <source>设置文件 %1 第 %2 行的引号不成对，其后的内容无法读取。本次运行使用默认设置，不会改写该文件；请修正该行后重新启动。</source>
        <translation>Line %2 of the settings file %1 has an unmatched quote; what follows it cannot be read. This run uses the default settings and leaves the file as it is; correct that line and start again.</translation>
    </message>
</context>
<context>
    <name>TrendChart</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>温度(℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>CH%1 错误</source>
        <translation>CH%1 fault</translation>
    </message>
    <message>
        <source>%1 小时</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>KRT6080E 温度趋势&#x3000;%1 至 %2（%3）</source>
        <translation>KRT6080E Temperature Trend   %1 to %2 (%3)</translation>
    </message>
    <message>
        <source>传感器故障（错误），标在时间轴上，颜色同通道</source>
        <translation>sensor fault (Fault), marked on the time axis in the channel&apos;s colour</translation>
    </message>
</context>
<context>
    <name>TrendWindow</name>
    <message>
        <source>KRT6080E 温度趋势</source>
        <translation>KRT6080E Temperature Trend</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>开始采样</source>
        <translation>Start sampling</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export image</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>1 小时</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>间隔:</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>显示:</source>
        <translation>Show:</translation>
    </message>
    <message>
        <source>通道（最小/最大/平均：显示范围内）</source>
        <translation>Channels (min/max/mean over the shown span)</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>写入记录文件“%1”失败：%2。记录已停止，曲线照常继续。</source>
        <translation>Writing the record file &quot;%1&quot; failed: %2. Recording stopped; the plot goes on.</translation>
    </message>
    <message>
        <source>停止采样</source>
        <translation>Stop sampling</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>无法写入记录文件“%1”：%2。没有开始记录，曲线照常继续。</source>
        <translation>Cannot write the record file &quot;%1&quot;: %2. Recording did not start; the plot goes on.</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>无法保存图片“%1”。</source>
        <translation type="vanished">Cannot save the image &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>温度趋势_%1%2</source>
        <translation type="vanished">temperature-trend_%1%2</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>样本 %1&#x3000;丢弃 %2&#x3000;无应答 %3</source>
        <translation>Samples %1   dropped %2   no reply %3</translation>
    </message>
    <message>
        <source>&#x3000;记录到 %1</source>
        <translation>   recording to %1</translation>
    </message>
    <message>
        <source>无法保存图片“%1”：%2。</source>
        <translation>Cannot save the image &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>温度趋势</source>
        <translation>temperature-trend</translation>
    </message>
    <message>
        <source>有 %1 个样本没有记录到文件，关闭窗口后它们就没有了。
仍要关闭吗？（可先点“导出图片”保存曲线）</source>
        <translation>%1 samples were not recorded to a file and are lost when the window closes.
Close anyway? (&quot;Export image&quot; saves the plot first)</translation>
    </message>
    <message>
        <source>&#x3000;串口未打开，无法采样：请在主窗口打开串口</source>
        <translation>   port closed, no samples: open the port in the main window</translation>
    </message>
</context>
<context>
    <name>WholeFile</name>
    <message>
        <source>磁盘已满</source>
        <translation>disk full</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>KRT6080E 调试软件</source>
        <translation>KRT6080E Commissioning Tool</translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 not supported</translation>
    </message>
    <message>
        <source>不支持1.5位</source>
        <translation>1.5 stop bits not supported</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation>Close the port first</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Auto search</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>需要配置的设备的站地址,0为广播地址</source>
        <translation>Station address of the module to work on; 0 is broadcast</translation>
    </message>
    <message>
        <source>在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1</source>
        <translation>Sent within 2 s of the module powering up, resets baud rate, parity, stop bits and station address to 9600, 8 N 1, station 1</translation>
    </message>
    <message>
        <source>复位通信参数</source>
        <translation>Reset comms</translation>
    </message>
    <message>
        <source>重启模块</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>实时温度(℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>0.01度</source>
        <translation>0.01°</translation>
    </message>
    <message>
        <source>读取CH1</source>
        <translation>Read CH1</translation>
    </message>
    <message>
        <source>读取CH2</source>
        <translation>Read CH2</translation>
    </message>
    <message>
        <source>读取CH3</source>
        <translation>Read CH3</translation>
    </message>
    <message>
        <source>读取CH4</source>
        <translation>Read CH4</translation>
    </message>
    <message>
        <source>读取CH5</source>
        <translation>Read CH5</translation>
    </message>
    <message>
        <source>读取CH6</source>
        <translation>Read CH6</translation>
    </message>
    <message>
        <source>读取CH7</source>
        <translation>Read CH7</translation>
    </message>
    <message>
        <source>读取CH8</source>
        <translation>Read CH8</translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>偏移值设置</source>
        <translation>Offsets</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>设置范围为(-10.00~+10.00)</source>
        <translation>Range -10.00 to +10.00</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置所有</source>
        <translation>Set all</translation>
    </message>
    <message>
        <source>传感器B值设置</source>
        <translation>Sensor B values</translation>
    </message>
    <message>
        <source>NTC阻值(Ω)</source>
        <translation>NTC resistance (Ω)</translation>
    </message>
    <message>
        <source>65K以上</source>
        <translation>Above 65 kΩ</translation>
    </message>
    <message>
        <source>高阻值</source>
        <translation>High Ω</translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation>Station address</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>不支持</source>
        <translation>not supported</translation>
    </message>
    <message>
        <source>硬件随机编号</source>
        <translation>Hardware random number</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temp.</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>PC端不支持1.5，可使用2.0停止位测试</source>
        <translation>The PC cannot do 1.5 stop bits; test with 2.0</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>可设置为物理量或AD值显示</source>
        <translation>Can be set to show physical or AD values</translation>
    </message>
    <message>
        <source>本软件不支持43000波特率
自动查找功能只能接一个设备
传感器B值可随便设置正负温测量，
温度精确到一位小数点
</source>
        <translation>This tool does not support 43000 baud
Auto search needs a single device on the line
Sensor B values may be set freely, for positive and negative temperatures;
temperatures are shown to one decimal place
</translation>
    </message>
    <message>
        <source>, 波特率 = </source>
        <translation>, baud rate = </translation>
    </message>
    <message>
        <source>开始检测: COM-</source>
        <translation>Testing: COM-</translation>
    </message>
    <message>
        <source>完成检测: COM-</source>
        <translation>Tested: COM-</translation>
    </message>
    <message>
        <source>通讯正常</source>
        <translation>answered</translation>
    </message>
    <message>
        <source>通讯超时</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>收到: <byte value="xd"/>
    </source>
        <translation>Received: <byte value="xd"/>
    </translation>
    </message>
    <message>
        <source>检测完成!</source>
        <translation>Search done!</translation>
    </message>
    <message>
        <source>KRT6080E 热敏电阻变送器 调试软件 %1 V1.0</source>
        <translation>KRT6080E Thermistor Transmitter Commissioning Tool %1 V1.0</translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>Port not open!</translation>
    </message>
    <message>
        <source>发送: <byte value="xd"/>
</source>
        <translation>Sent: <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>接收: <byte value="xd"/>
</source>
        <translation>Received: <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>“地址”框中的站地址“%1”不是有效的整数，命令未发送。</source>
        <translation>The station address &quot;%1&quot; in &quot;Station&quot; is not a whole number; nothing was sent.</translation>
    </message>
    <message>
        <source>%1的值“%2”不是数字，命令未发送。</source>
        <translation>%1: &quot;%2&quot; is not a number; nothing was sent.</translation>
    </message>
    <message>
        <source>%1的值“%2”超出范围（%3 到 %4），命令未发送。</source>
        <translation>%1: &quot;%2&quot; is out of range (%3 to %4); nothing was sent.</translation>
    </message>
    <message>
        <source>请先选择<byte value="xd"/>
</source>
        <translation>Choose a value first<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>“站地址设置”框中的新站地址不是有效的整数，命令未发送。</source>
        <translation>The new station address in &quot;Station address&quot; is not a whole number; nothing was sent.</translation>
    </message>
    <message>
        <source>复位成功</source>
        <translation>Reset done</translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>No serial port found!</translation>
    </message>
    <message>
        <source>找到的设备都不能用：%1。</source>
        <translation>None of the devices found can be used: %1.</translation>
    </message>
    <message>
        <source>串口库拒绝打开</source>
        <translation>the serial library refused to open it</translation>
    </message>
    <message>
        <source>串口 %1%2 已断开：设备已拔出或对端已关闭，串口已关闭。</source>
        <translation>Port %1%2 lost: the device was unplugged or the other end closed; the port is closed.</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>KRT6080E 温度趋势</source>
        <translation>KRT6080E Temperature Trend</translation>
    </message>
    <message>
        <source>温度趋势…</source>
        <translation>Temperature trend…</translation>
    </message>
    <message>
        <source>（请求发往站 0，即广播地址：线上似乎有多个模块同时应答，应答互相冲突。请只接一个模块，或在“地址”框中填写模块自己的站地址。）</source>
        <translation>(The request went to station 0, the broadcast address: several modules on the line seem to answer at once, and their replies collide. Connect one module only, or type the module&apos;s own station address into &quot;Station&quot;.)</translation>
    </message>
    <message>
        <source>“地址”框中的站地址是 0，即广播地址：线上的每一个模块都会执行“%1”，不论它自己的站地址是多少。
仍要发送吗？（本次运行中不再询问）</source>
        <translation>The station address in &quot;Station&quot; is 0, the broadcast address: every module on the line carries out &quot;%1&quot;, whatever its own station address.
Send anyway? (not asked again in this run)</translation>
    </message>
    <message>
        <source>发往所有模块</source>
        <translation>Send to every module</translation>
    </message>
    <message>
        <source>串口 %1%2 已关闭：%3 同时在读这个串口，读走了发给本程序的数据。请先关闭该程序，再打开串口。</source>
        <translation>Port %1%2 closed: %3 reads the same port at the same time and took data meant for this program. Close that program first, then open the port.</translation>
    </message>
    <message>
        <source>线路上一直有数据，已关闭串口 COM%1</source>
        <translation>The line never goes quiet: COM%1 has been closed</translation>
    </message>
    <message>
        <source>线路上一直有数据</source>
        <translation>The line never goes quiet</translation>
    </message>
</context>
<context>
    <name>frmSplash</name>
    <message>
        <source>版权信息</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>KRT6080E 温度变送模块调试软件 宁川市岚峰电子科技有限公司</source>
        <translation>KRT6080E Commissioning Tool  Ningchuan Lanfeng Electronics Co., Ltd.</translation>
    </message>
    <message>
        <source>八通道 NTC 热敏电阻温度变送模块</source>
        <translation>8-channel NTC temperature transmitter</translation>
    </message>
</context>
</TS>

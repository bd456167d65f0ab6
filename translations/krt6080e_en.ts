<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Language</name>
    <message>
        <source>--lang 的值必须是 zh 或 en: &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KRT6080E_LANG 的值“%1”无效（应为 zh 或 en），已忽略</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>KRT6080E 调试软件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持1.5位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>需要配置的设备的站地址,0为广播地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复位通信参数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重启模块</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>实时温度(℃)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0.01度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取CH1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取CH2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取CH3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取CH4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取CH5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取CH6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取CH7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取CH8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>偏移值设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置范围为(-10.00~+10.00)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置所有</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>传感器B值设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NTC阻值(Ω)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>65K以上</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>高阻值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>波特率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>硬件随机编号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC端不支持1.5，可使用2.0停止位测试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>校验</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>可设置为物理量或AD值显示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本软件不支持43000波特率
自动查找功能只能接一个设备
传感器B值可随便设置正负温测量，
温度精确到一位小数点
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmSplash</name>
    <message>
        <source>版权信息</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

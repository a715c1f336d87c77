{
  "version": 1,
  "channel": 232,
  "comPort": "COM1",
  "station": 1,
  "lineType": "Null Modem",
  "baud": 38400,
  "dataBits": 8,
  "parity": "None",
  "stopBits": 1,
  "initCommand": "ATZ",
  "monitorEntry": "4x32",
  "frames": [
    {
      "record": 0,
      "name": "POLL",
      "direction": "Send",
      "header": "[STX]",
      "tail": "[ETX][BCC]",
      "segments": [
        {
          "slot": 1,
          "ascii": "RD"
        },
        {
          "slot": 2,
          "array": "SD1",
          "dataType": "Convert",
          "size": 10
        }
      ],
      "bcc": {
        "rule": "Default",
        "dataType": "ASCII",
        "range": "H[1]~T[0]",
        "mask": "&ff"
      },
      "response": ""
    },
    {
      "record": 1,
      "name": "REPLY",
      "direction": "Receive",
      "header": "[STX]",
      "tail": "[ETX]",
      "segments": [
        {
          "slot": 1,
          "array": "RD1",
          "dataType": "None",
          "size": 20
        }
      ],
      "bcc": {
        "rule": "Default",
        "dataType": "ASCII",
        "range": "H[1]~T[0]",
        "mask": "&ff"
      },
      "response": "ACK"
    },
    {
      "record": 2,
      "name": "ACK",
      "direction": "Send",
      "header": "[ACK]",
      "tail": "",
      "segments": [],
      "bcc": {
        "rule": "Default",
        "dataType": "ASCII",
        "range": "H[1]~T[0]",
        "mask": "&ff"
      },
      "response": ""
    }
  ]
}

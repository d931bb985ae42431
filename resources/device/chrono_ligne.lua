--[[
Serial line chronometer ("Chrono ligne"): a plain serial chronometer that
writes one text line per impulse. Copy this file for another device with a
line protocol: ParseLine is the part that changes.

Line format (ASCII, one impulse per line):

    CC HH:MM:SS.mmm<CR><LF>

  CC            the channel, two digits: 00 the start, 01 to 98 the
                intermediate of that number, 99 the finish;
  one space;
  HH:MM:SS.mmm  the time of day of the impulse on the chronometer's clock,
                to the millisecond, from 00:00:00.000 to 23:59:59.999
                (hours 00-23, minutes and seconds 00-59);
  <CR><LF>      the line end; a lone <LF> is accepted as well.

So a line holds exactly 15 characters before its line end. Example: the
finish at 10 h 02 min 03.456 s is "99 10:02:03.456" followed by CR LF.
Midnight is 00:00:00.000, a valid time; a run that crosses midnight is the
timing window's business, not the device's.

A line of another length, with a character that is no digit where a digit
belongs, or with a time past 24 h is written as a warning in the window's
message pane and dropped; the lines after it are read as usual. Bytes that
never meet a line end are dropped past 64 of them, with a warning.

Settings (the "device" element of "main/devices"): type="serial", port
("COM" and a number), baudrate, bytesize, parity (N, O, E, M, S), stopbits
(1, 1.5, 2) and handshake ("None", "RTS/CTS", "XON/XOFF"). The format sends
no bib: the timing window gives the impulse to the next competitor.
]]

local kLineLength = 15
local kMaxPending = 64
local kParity = {N = 0, O = 1, E = 2, M = 3, S = 4}
local kStopBits = {['1'] = 1, ['1.5'] = 2, ['2'] = 3}

local port = nil
local pending = ''
local portName = ''

local function Warn(text)
	local pane = app.GetAuiMessage()
	if pane then
		wnd.AddLineWarning(pane, 'Chrono ligne ' .. portName .. ' : ' .. text)
	end
end

-- The timing point and the time of day (ms) of one line without its line
-- end, or nil and the reason it is refused.
function ParseLine(line)
	if #line ~= kLineLength then
		return nil, 'longueur ' .. #line .. ' au lieu de ' .. kLineLength
	end
	local cc, hh, mm, ss, ms = line:match('^(%d%d) (%d%d):(%d%d):(%d%d)%.(%d%d%d)$')
	if not cc then
		return nil, 'caract\232re invalide'
	end
	hh, mm, ss, ms = tonumber(hh), tonumber(mm), tonumber(ss), tonumber(ms)
	if hh > 23 or mm > 59 or ss > 59 then
		return nil, 'heure invalide'
	end
	local channel = tonumber(cc)
	local passage = channel
	if channel == 99 then
		passage = -1
	end
	return passage, ((hh * 60 + mm) * 60 + ss) * 1000 + ms
end

local function TakeLine(line)
	if line:sub(-1) == '\r' then
		line = line:sub(1, -2)
	end
	local passage, time = ParseLine(line)
	if not passage then
		-- The line shown as it came, without its control bytes.
		Warn('ligne ignor\233e (' .. time .. ') : "' .. line:gsub('%c', '?') .. '"')
		return
	end
	app.SendNotify('<passage_add>', {passage = passage, time = time, device = 'chrono_ligne'})
end

local function OnSerial(evt)
	local kind = event.GetInt(evt)
	if kind == 2 then
		Warn('port en erreur : ' .. event.GetString(evt))
		return
	elseif kind ~= 0 then
		return
	end
	serial.ReadToCircularBuffer(port)
	pending = pending .. circularBuffer.ReadString(serial.GetCircularBuffer(port))
	while true do
		local at = pending:find('\n', 1, true)
		if not at then
			break
		end
		local line = pending:sub(1, at - 1)
		pending = pending:sub(at + 1)
		TakeLine(line)
	end
	if #pending > kMaxPending then
		Warn(#pending .. ' octets sans fin de ligne ignor\233s')
		pending = ''
	end
	serial.ReStartEvent(port)
end

function device.GetInformation(info)
	return {
		class = 'chrono',
		name = 'Chrono ligne',
		version = '1.0',
		interface = {{type = 'serial', baudrate = '1200,2400,4800,9600,19200,38400,57600,115200'}},
	}
end

function device.OnInit(params)
	portName = params.port or ''
	port = serial.Open(app.GetParentFrame(), portName, params.baudrate or 9600, params.bytesize or 8,
		kParity[params.parity or 'N'] or 0, kStopBits[params.stopbits or '1'] or 1, params.handshake or 'None')
	wnd.Bind(app.GetParentFrame(), eventType.SERIAL, OnSerial, serial.GetId(port))
end

function device.OnClose()
	if port then
		serial.Close(port)
		port = nil
	end
end
